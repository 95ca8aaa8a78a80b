#include "row_copy.h"

#include <cstring>

namespace cadence {

void CopyRows(uint8_t* dst, ptrdiff_t dstStride, const uint8_t* src, ptrdiff_t srcStride,
              size_t rowBytes, int32_t rows) {
  if (rows <= 0 || rowBytes == 0) return;
  // Rows that follow each other without gaps on both sides are one block.
  if (dstStride == srcStride && static_cast<size_t>(dstStride) == rowBytes) {
    std::memcpy(dst, src, rowBytes * static_cast<size_t>(rows));
    return;
  }
  for (int32_t r = 0; r < rows; ++r, dst += dstStride, src += srcStride) std::memcpy(dst, src, rowBytes);
}

}  // namespace cadence
