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
  // The luma plane of the next picture as the clip stores it: `width` x `height` samples row
  // after row, bytes at 8 bits and 16-bit little-endian words at 9 to 16; every picture of a
  // clip has the same size and depth. The first is measured against itself, as the plug-in
  // weaves frame 0 with itself.
  void AddLuma(const uint8_t* stored, int32_t width, int32_t height, int32_t bits);
  // Then, but for greyscale, each of its two chroma planes (`plane` 0 and 1) as stored, at
  // the size the sampling gives them; the first is measured against itself too.
  void AddChroma(int32_t plane, const uint8_t* stored, int32_t width, int32_t height, int32_t bits);

  const std::vector<FrameMeasures>& Measures() const { return measures_; }

 private:
  template <typename Sample>
  struct Held {
    LumaPlane<Sample> previous;
    LumaPlane<Sample> current;
  };

  template <typename Sample>
  void Measure(Held<Sample>& held, const uint8_t* stored, int32_t width, int32_t height,
               int32_t bits);

  template <typename Sample>
  void MeasureColour(Held<Sample>& held, const uint8_t* stored, int32_t width, int32_t height,
                     int32_t bits);

  Held<uint8_t> bytes_;
  Held<uint16_t> words_;
  Held<uint8_t> chromaBytes_[2];
  Held<uint16_t> chromaWords_[2];
  std::vector<FrameMeasures> measures_;
};

}  // namespace analysis
