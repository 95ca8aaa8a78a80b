#include "cli/cadence_finding.h"

#include <vector>

#include "analysis/clip_analyzer.h"
#include "cli/cli_error.h"

namespace cli {

analysis::ClipReport FindCadence(FrameSource& source) {
  const StreamFormat& format = source.Format();
  analysis::ClipAnalyzer analyzer;
  if (source.HasEightBitLuma()) {
    // Most of the time of a pass over widened pixels went into widening them, and the
    // measures would look at their luma only.
    analysis::LumaPlane plane;
    const auto resize = [&] {
      plane.width = format.width;
      plane.height = format.height;
      plane.samples.resize(static_cast<size_t>(format.width) * static_cast<size_t>(format.height));
    };
    for (resize(); source.NextLuma(plane.samples.data()); resize()) analyzer.AddLuma(plane);
  } else {
    std::vector<uint8_t> pixels(format.FrameBytes());
    while (source.Next(pixels.data()))
      analyzer.AddFrame(pixels.data(), format.width, format.height, format.width);
  }
  if (analyzer.Measures().empty()) throw CliError("the clip has no frames");
  const analysis::PhaseChoice choice = analysis::ChoosePhases(analyzer.Measures());
  return analysis::MakeReport(analyzer.Measures(), choice);
}

}  // namespace cli
