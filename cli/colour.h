// Conversions between 8-bit RGB and the 16-bit Y'CbCr of the clips, studio range, with the
// BT.601 matrix that ffmpeg takes for standard-definition pictures. In whole numbers only: the
// 32-bit Windows build computes floating point on the x87 at other precisions than the native
// build, and both must draw the same sample and the same contact sheet to the byte.
#pragma once

#include <algorithm>
#include <cstdint>

namespace cli {

struct Rgb8 {
  uint8_t r, g, b;
};

struct Yuv16 {
  uint16_t y, cb, cr;
};

// 256 x (16 + 65.481 r + 128.553 g + 24.966 b) for r, g, b of 0 to 1, and the like for Cb and
// Cr around 128: thousandths of the matrix over 255 x 1000, rounded. Every sum is positive.
inline Yuv16 ToYuv16(Rgb8 c) {
  const int64_t r = c.r, g = c.g, b = c.b;
  constexpr int64_t kDen = 255000;
  const auto sample = [](int64_t offset, int64_t weighted) {
    return static_cast<uint16_t>(
        std::min<int64_t>(65535, (offset * kDen + 256 * weighted + kDen / 2) / kDen));
  };
  return {sample(4096, 65481 * r + 128553 * g + 24966 * b),
          sample(32768, -37797 * r - 74203 * g + 112000 * b),
          sample(32768, 112000 * r - 93786 * g - 18214 * b)};
}

// The inverse matrix in fixed point with 20 fractional bits: R = y + 1.402 cr,
// G = y - 0.344136 cb - 0.714136 cr, B = y + 1.772 cb, y, cb and cr scaled to full range.
inline Rgb8 ToRgb8(Yuv16 c) {
  constexpr int64_t kOne = int64_t{1} << 20;
  constexpr auto fixed = [](double v) { return static_cast<int64_t>(v * kOne + 0.5); };
  constexpr int64_t kY = fixed(255.0 / 219.0 / 256.0);
  constexpr int64_t kRcr = fixed(1.402 * 255.0 / 224.0 / 256.0);
  constexpr int64_t kGcb = fixed(0.344136 * 255.0 / 224.0 / 256.0);
  constexpr int64_t kGcr = fixed(0.714136 * 255.0 / 224.0 / 256.0);
  constexpr int64_t kBcb = fixed(1.772 * 255.0 / 224.0 / 256.0);
  const int64_t y = kY * (c.y - 4096), cb = c.cb - 32768, cr = c.cr - 32768;
  const auto channel = [](int64_t v) {
    return static_cast<uint8_t>(std::clamp<int64_t>((v + kOne / 2) >> 20, 0, 255));
  };
  return {channel(y + kRcr * cr), channel(y - kGcb * cb - kGcr * cr), channel(y + kBcb * cb)};
}

}  // namespace cli
