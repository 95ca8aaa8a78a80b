// The luma of a picture, which is all the cadence analysis looks at: pulldown repeats and
// mixes whole fields, so a mismatch shows in luma wherever anything moves. Eight bits are
// plenty for that, and they let a vector compare sixteen samples at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace analysis {

struct LumaPlane {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> samples;  // row after row, no padding

  const uint8_t* Row(int32_t row) const {
    return samples.data() + static_cast<size_t>(row) * static_cast<size_t>(width);
  }
};

// Takes the top eight bits of the Y sample (the first 16-bit little-endian word of each
// 6-byte pixel) of every pixel of a picture whose rows are `pitch` pixels apart. Reuses
// `plane`'s storage. The columns may come out in another order within runs of eight, the
// same for every row of every picture: the measures sum down columns and over rows, so the
// order is theirs to ignore.
void ExtractLuma(const uint8_t* pixels, int32_t width, int32_t height, int32_t pitch,
                 LumaPlane& plane);

}  // namespace analysis
