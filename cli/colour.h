// Conversions between 8-bit RGB and the 16-bit Y'CbCr of the clips, studio range, with the
// BT.601 matrix that ffmpeg takes for standard-definition pictures.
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

inline uint16_t ClampSample(double v) { return static_cast<uint16_t>(std::clamp(v, 0.0, 65535.0)); }
inline uint8_t Clamp8(double v) { return static_cast<uint8_t>(std::clamp(v + 0.5, 0.0, 255.0)); }

inline Yuv16 ToYuv16(Rgb8 c) {
  const double r = c.r / 255.0, g = c.g / 255.0, b = c.b / 255.0;
  return {ClampSample(256.0 * (16.0 + 65.481 * r + 128.553 * g + 24.966 * b)),
          ClampSample(256.0 * (128.0 - 37.797 * r - 74.203 * g + 112.0 * b)),
          ClampSample(256.0 * (128.0 + 112.0 * r - 93.786 * g - 18.214 * b))};
}

inline Rgb8 ToRgb8(Yuv16 c) {
  const double y = (c.y / 256.0 - 16.0) * (255.0 / 219.0);
  const double cb = (c.cb / 256.0 - 128.0) * (255.0 / 224.0);
  const double cr = (c.cr / 256.0 - 128.0) * (255.0 / 224.0);
  return {Clamp8(y + 1.402 * cr), Clamp8(y - 0.344136 * cb - 0.714136 * cr),
          Clamp8(y + 1.772 * cb)};
}

}  // namespace cli
