// The copy primitives of the filter: `rows` rows of `rowBytes` bytes between pictures whose
// rows lie `dstStride` and `srcStride` bytes apart, and the weave of two pictures of one
// layout, row by row in the order of the output.
#pragma once

#include <cstddef>
#include <cstdint>

namespace cadence {

void CopyRows(uint8_t* dst, ptrdiff_t dstStride, const uint8_t* src, ptrdiff_t srcStride,
              size_t rowBytes, int32_t rows);

// Row r of the output is row r of `even` when r is even and of `odd` when r is odd; all three
// pictures have their rows `stride` bytes apart.
void WeaveRows(uint8_t* dst, const uint8_t* even, const uint8_t* odd, ptrdiff_t stride,
               size_t rowBytes, int32_t rows);

}  // namespace cadence
