#include "cli/cadence_finding.h"

#include "analysis/clip_analyzer.h"
#include "cli/cli_error.h"

namespace cli {

analysis::ClipReport FindCadence(FrameSource& source) {
  const StreamFormat& format = source.Format();
  analysis::ClipAnalyzer analyzer;
  // The Y plane comes first in a stored picture.
  while (const uint8_t* stored = source.Next())
    analyzer.AddLuma(stored, format.width, format.height, format.bits);
  if (analyzer.Measures().empty()) throw CliError("the clip has no frames");
  const analysis::PhaseChoice choice = analysis::ChoosePhases(analyzer.Measures());
  return analysis::MakeReport(analyzer.Measures(), choice);
}

}  // namespace cli
