// A plane of a picture as the cadence analysis holds it: the luma, which its combing and
// motion are measured on (pulldown repeats and mixes whole fields, so a mismatch shows in luma
// wherever anything moves), and the chroma planes, whose change per field tells colours that
// turn over still luma. The samples are read as the clip stores them, bytes at 8 bits and
// 16-bit words at 9 to 16, so no picture is converted for the analysis; its measures are worked
// out at either depth alike.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace analysis {

template <typename Sample>
struct LumaPlane {
  int32_t width = 0;
  int32_t height = 0;
  int32_t bits = 8 * sizeof(Sample);  // of each sample, 8 to 16: what a level of 8 bits is
  std::vector<Sample> samples;        // row after row, no padding

  const Sample* Row(int32_t row) const {
    return samples.data() + static_cast<size_t>(row) * static_cast<size_t>(width);
  }
};

// Fills `plane` (reusing its storage) from a stored luma plane of `width` x `height` samples,
// bytes or 16-bit little-endian words as Sample says.
template <typename Sample>
void CopyLuma(const uint8_t* stored, int32_t width, int32_t height, int32_t bits,
              LumaPlane<Sample>& plane) {
  static_assert(sizeof(Sample) == 1 || std::endian::native == std::endian::little,
                "stored words are little-endian");
  plane.width = width > 0 && height > 0 ? width : 0;
  plane.height = width > 0 && height > 0 ? height : 0;
  plane.bits = bits;
  plane.samples.resize(static_cast<size_t>(plane.width) * static_cast<size_t>(plane.height));
  std::memcpy(plane.samples.data(), stored, plane.samples.size() * sizeof(Sample));
}

}  // namespace analysis
