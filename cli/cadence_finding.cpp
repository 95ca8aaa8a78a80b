#include "cli/cadence_finding.h"

#include <vector>

#include "analysis/clip_analyzer.h"
#include "cli/cli_error.h"

namespace cli {

analysis::ClipReport FindCadence(FrameSource& source) {
  const StreamFormat& format = source.Format();
  std::vector<uint8_t> pixels(format.FrameBytes());
  analysis::ClipAnalyzer analyzer;
  while (source.Next(pixels.data()))
    analyzer.AddFrame(pixels.data(), format.width, format.height, format.width);
  if (analyzer.Measures().empty()) throw CliError("the clip has no frames");
  const analysis::PhaseChoice choice = analysis::ChoosePhases(analyzer.Measures());
  return analysis::MakeReport(analyzer.Measures(), choice);
}

}  // namespace cli
