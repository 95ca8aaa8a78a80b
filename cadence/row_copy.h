// The one copy primitive of the filter: `rows` rows of `rowBytes` bytes between pictures
// whose rows lie `dstStride` and `srcStride` bytes apart. Weaving and passing a frame
// through are both this copy, with different sources and strides.
#pragma once

#include <cstddef>
#include <cstdint>

namespace cadence {

void CopyRows(uint8_t* dst, ptrdiff_t dstStride, const uint8_t* src, ptrdiff_t srcStride,
              size_t rowBytes, int32_t rows);

}  // namespace cadence
