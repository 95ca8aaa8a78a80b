// Measures a clip as it streams past, one picture at a time: only the luma of the frame
// before is held, and a few numbers a frame are kept for the search that follows.
#pragma once

#include <cstdint>
#include <vector>

#include "analysis/field_measures.h"
#include "analysis/luma_plane.h"

namespace analysis {

class ClipAnalyzer {
 public:
  // A picture of 6-byte pixels, rows `pitch` pixels apart; every picture of a clip has the
  // same size. The first is measured against itself, as the plug-in weaves frame 0 with
  // itself.
  void AddFrame(const uint8_t* pixels, int32_t width, int32_t height, int32_t pitch);
  // The same for a picture whose luma is at hand already. Takes `plane`'s samples and leaves
  // in it storage of a picture before, to be filled again.
  void AddLuma(LumaPlane& plane);

  const std::vector<FrameMeasures>& Measures() const { return measures_; }

 private:
  void Measure();

  LumaPlane previous_;
  LumaPlane current_;
  std::vector<FrameMeasures> measures_;
};

}  // namespace analysis
