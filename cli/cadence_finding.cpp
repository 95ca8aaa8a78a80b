#include "cli/cadence_finding.h"

#include "analysis/clip_analyzer.h"
#include "cli/cli_error.h"

namespace cli {

analysis::ClipReport FindCadence(FrameSource& source, int32_t capacity,
                                 std::optional<bool> forcedFieldOrderSwapped) {
  const StreamFormat& format = source.Format();
  analysis::ClipAnalyzer analyzer;
  // The Y plane comes first in a stored picture.
  while (const uint8_t* stored = source.Next())
    analyzer.AddLuma(stored, format.width, format.height, format.bits);
  if (analyzer.Measures().empty()) throw CliError("the clip has no frames");
  analysis::SearchSettings settings;
  settings.editCapacity = capacity;
  const analysis::PhaseChoice found = analysis::ChoosePhases(analyzer.Measures(), settings);
  if (!forcedFieldOrderSwapped) return analysis::MakeReport(analyzer.Measures(), found, settings);
  analysis::ClipReport report;
  if (*forcedFieldOrderSwapped == found.fieldOrderSwapped) {
    report = analysis::MakeReport(analyzer.Measures(), found, settings);
  } else {
    // The phases that suit the order rendered with, so that what the report says of the
    // output holds.
    analysis::PhaseChoice forced = analysis::ChoosePhases(
        analyzer.Measures(), analysis::SearchStart{.fieldOrderSwapped = *forcedFieldOrderSwapped},
        settings);
    forced.fieldOrderConfidence = found.fieldOrderConfidence;
    report = analysis::MakeReport(analyzer.Measures(), forced, settings);
  }
  report.clipFieldOrderSwapped = found.fieldOrderSwapped;
  return report;
}

}  // namespace cli
