#include "cli/sample_clip.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "cli/colour.h"
#include "cli/digit_font.h"
#include "cli/plane_packing.h"

namespace cli {
namespace {

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 360;

void PutPixel(uint8_t* picture, int32_t x, int32_t y, Yuv16 v) {
  if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
  uint8_t* p =
      picture + (static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * kBytesPerPixel;
  const uint16_t samples[3] = {v.y, v.cb, v.cr};
  for (int i = 0; i < 3; ++i) {
    p[2 * i] = static_cast<uint8_t>(samples[i] & 0xFF);
    p[2 * i + 1] = static_cast<uint8_t>(samples[i] >> 8);
  }
}

// What stays still: colour bars over a shaded ground.
void DrawBackground(uint8_t* picture) {
  static constexpr Rgb8 kBars[7] = {{192, 192, 192}, {192, 192, 0}, {0, 192, 192}, {0, 192, 0},
                                    {192, 0, 192},   {192, 0, 0},   {0, 0, 192}};
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) {
      Rgb8 c;
      if (y < kHeight / 6) {
        c = kBars[x * 7 / kWidth];
      } else {
        const auto shade = static_cast<uint8_t>(24 + x * 40 / kWidth + y * 24 / kHeight);
        c = {shade, shade, static_cast<uint8_t>(shade + 16)};
      }
      PutPixel(picture, x, y, ToYuv16(c));
    }
  }
}

// Film picture `index` over the background: a bar sweeping across, a ball on a slant and the
// picture's number. The motion starts after picture 0, so the picture before it repeats
// picture 0 and the first frame of the clip is whole.
void DrawPicture(uint8_t* picture, const std::vector<uint8_t>& background, int32_t index) {
  std::memcpy(picture, background.data(), background.size());
  const int32_t t = std::max(index, 0);
  const Yuv16 bar = ToYuv16({235, 235, 235}), ball = ToYuv16({240, 160, 32}),
              digits = ToYuv16({250, 250, 250});
  const int32_t barX = (t * 14) % (kWidth + 40) - 40;
  for (int32_t y = kHeight / 6; y < kHeight; ++y)
    for (int32_t x = barX; x < barX + 28; ++x) PutPixel(picture, x, y, bar);
  const int32_t ballX = 60 + (t * 9) % (kWidth - 120);
  const int32_t ballY = kHeight / 6 + 40 + (t * 5) % (kHeight - kHeight / 6 - 80);
  for (int32_t y = -30; y <= 30; ++y)
    for (int32_t x = -30; x <= 30; ++x)
      if (x * x + y * y <= 900) PutPixel(picture, ballX + x, ballY + y, ball);
  const std::string label = std::to_string(index < 0 ? 0 : index);
  const int scale = 10;
  DrawText(label, (kWidth - TextWidth(label, scale)) / 2, kHeight / 2 - 10, scale,
           [&](int x, int y) { PutPixel(picture, x, y, digits); });
}

}  // namespace

SampleClip::SampleClip(int32_t frameCount, FieldOrder order)
    : frameCount_(frameCount), order_(order) {
  format_.width = kWidth;
  format_.height = kHeight;
  format_.rate = {30000, 1001};
  for (auto& c : cache_) c.resize(format_.FrameBytes());
  background_.resize(format_.FrameBytes());
  DrawBackground(background_.data());
  frame_.resize(format_.FrameBytes());
  planes_.resize(format_.FrameBytes());
}

const uint8_t* SampleClip::Picture(int32_t index) {
  index = std::max(index, 0);
  for (int i = 0; i < 2; ++i)
    if (cached_[i] == index) return cache_[i].data();
  // Pictures are asked for in rising order, so the older of the two goes.
  const int slot = cached_[0] < cached_[1] ? 0 : 1;
  DrawPicture(cache_[slot].data(), background_, index);
  cached_[slot] = index;
  return cache_[slot].data();
}

const uint8_t* SampleClip::Next() {
  if (next_ >= frameCount_) return nullptr;
  // Frame 5k + p of the pulldown, for film pictures 4k onward: p = 0 mixes pictures 4k - 1
  // and 4k, p = 1 mixes 4k and 4k + 1, then 4k + 1, 4k + 2 and 4k + 3 are whole. The newer
  // picture of a mixed frame sits in the field that comes second in time.
  const int32_t group = next_ / 5, position = next_ % 5;
  const int32_t first = 4 * group;
  int32_t older = 0, newer = 0;
  switch (position) {
    case 0:
      older = first - 1, newer = first;
      break;
    case 1:
      older = first, newer = first + 1;
      break;
    default:
      older = newer = first + position - 1;
      break;
  }
  const uint8_t* olderPicture = Picture(older);
  const uint8_t* newerPicture = Picture(newer);
  const size_t rowBytes = static_cast<size_t>(kWidth) * kBytesPerPixel;
  const bool olderOnEven = order_ == FieldOrder::kTopFirst;
  for (int32_t y = 0; y < kHeight; ++y) {
    const bool even = y % 2 == 0;
    const uint8_t* from = (even == olderOnEven) ? olderPicture : newerPicture;
    std::memcpy(frame_.data() + static_cast<size_t>(y) * rowBytes,
                from + static_cast<size_t>(y) * rowBytes, rowBytes);
  }
  ++next_;
  const size_t count = static_cast<size_t>(kWidth) * kHeight;
  UnpackPlanes(frame_.data(), count, planes_.data(), planes_.data() + 2 * count,
               planes_.data() + 4 * count);
  return planes_.data();
}

}  // namespace cli
