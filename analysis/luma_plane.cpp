#include "analysis/luma_plane.h"

namespace analysis {

void ExtractLuma(const uint8_t* pixels, int32_t width, int32_t height, int32_t pitch,
                 LumaPlane& plane) {
  plane.width = width > 0 && height > 0 ? width : 0;
  plane.height = width > 0 && height > 0 ? height : 0;
  const size_t w = static_cast<size_t>(plane.width);
  plane.samples.resize(w * static_cast<size_t>(plane.height));
  for (int32_t r = 0; r < plane.height; ++r) {
    const uint8_t* in = pixels + static_cast<size_t>(r) * static_cast<size_t>(pitch) * 6;
    uint8_t* out = plane.samples.data() + static_cast<size_t>(r) * w;
    for (size_t x = 0; x < w; ++x) out[x] = in[x * 6 + 1];
  }
}

}  // namespace analysis
