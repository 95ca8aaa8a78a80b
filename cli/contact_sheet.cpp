#include "cli/contact_sheet.h"

#include <algorithm>

#include "cli/cli_error.h"
#include "cli/colour.h"
#include "cli/digit_font.h"
#include "cli/output_file.h"
#include "stb_image_write.h"

namespace cli {
namespace {

constexpr int32_t kColumns = 5;  // one cadence group per band
constexpr int32_t kThumbWidth = 192;
constexpr int32_t kMargin = 12;
constexpr int32_t kLabelScale = 2;
constexpr int32_t kLabelHeight = 7 * kLabelScale + 6;
constexpr int32_t kRowLabelWidth = 56;

constexpr uint8_t kBackground[3] = {28, 28, 32};
constexpr uint8_t kText[3] = {220, 220, 220};
constexpr uint8_t kKept[3] = {80, 200, 90};
constexpr uint8_t kLeftOut[3] = {230, 40, 40};
constexpr uint8_t kBreak[3] = {240, 210, 40};
constexpr uint8_t kCombed[3] = {220, 60, 220};
constexpr uint8_t kBreakMark = 1;
constexpr uint8_t kCombedMark = 2;

}  // namespace

ContactSheet::ContactSheet(const StreamFormat& format, int32_t first, int32_t count)
    : format_(format), first_(first), count_(count) {
  thumbWidth_ = std::min(kThumbWidth, format.width);
  thumbHeight_ = std::max<int32_t>(
      1, static_cast<int32_t>(static_cast<int64_t>(format.height) * thumbWidth_ / format.width));
  const int32_t bands = (count + kColumns - 1) / kColumns;
  sheetWidth_ = kRowLabelWidth + kColumns * (thumbWidth_ + kMargin) + kMargin;
  sheetHeight_ = kMargin + bands * (2 * (kLabelHeight + thumbHeight_) + 2 * kMargin);
  rgb_.resize(static_cast<size_t>(sheetWidth_) * static_cast<size_t>(sheetHeight_) * 3);
  marks_.resize(static_cast<size_t>(std::max(count_, 0)));
  Fill(0, 0, sheetWidth_, sheetHeight_, kBackground);
  for (int32_t f = first_; f < first_ + count_; f += kColumns) {
    const int32_t top = BandTop(f) + kLabelHeight;
    Label("IN", kMargin, top + thumbHeight_ / 2 - 7, kText);
    Label("OUT", kMargin, top + kLabelHeight + thumbHeight_ + thumbHeight_ / 2 - 7, kText);
  }
}

int32_t ContactSheet::CellLeft(int32_t frame) const {
  return kRowLabelWidth + kMargin + ((frame - first_) % kColumns) * (thumbWidth_ + kMargin);
}

int32_t ContactSheet::BandTop(int32_t frame) const {
  return kMargin +
         ((frame - first_) / kColumns) * (2 * (kLabelHeight + thumbHeight_) + 2 * kMargin);
}

void ContactSheet::Fill(int32_t left, int32_t top, int32_t width, int32_t height,
                        const uint8_t rgb[3]) {
  for (int32_t y = std::max(top, 0); y < std::min(top + height, sheetHeight_); ++y)
    for (int32_t x = std::max(left, 0); x < std::min(left + width, sheetWidth_); ++x)
      std::copy(rgb, rgb + 3, rgb_.begin() + (static_cast<ptrdiff_t>(y) * sheetWidth_ + x) * 3);
}

void ContactSheet::Label(const std::string& text, int32_t left, int32_t top, const uint8_t rgb[3]) {
  DrawText(text, left, top, kLabelScale, [&](int x, int y) { Fill(x, y, 1, 1, rgb); });
}

// Each thumbnail row comes from one source row of the same parity, so that a frame whose
// two fields hold different pictures still shows its comb; columns are averaged.
void ContactSheet::DrawThumbnail(int32_t left, int32_t top, const uint8_t* pixels) {
  const int32_t w = format_.width, h = format_.height;
  for (int32_t j = 0; j < thumbHeight_; ++j) {
    int32_t row = static_cast<int32_t>(static_cast<int64_t>(j) * h / thumbHeight_);
    row = std::min(h - 1, (row & ~1) | (j & 1));
    const uint8_t* line =
        pixels + static_cast<size_t>(row) * static_cast<size_t>(w) * kBytesPerPixel;
    for (int32_t i = 0; i < thumbWidth_; ++i) {
      const int32_t x0 = static_cast<int32_t>(static_cast<int64_t>(i) * w / thumbWidth_);
      const int32_t x1 =
          std::max(x0 + 1, static_cast<int32_t>(static_cast<int64_t>(i + 1) * w / thumbWidth_));
      uint32_t sums[3] = {0, 0, 0};
      for (int32_t x = x0; x < x1; ++x) {
        const uint8_t* p = line + static_cast<size_t>(x) * kBytesPerPixel;
        for (int c = 0; c < 3; ++c)
          sums[c] += static_cast<uint32_t>(p[2 * c] | (p[2 * c + 1] << 8));
      }
      const auto n = static_cast<uint32_t>(x1 - x0);
      const Rgb8 c = ToRgb8({static_cast<uint16_t>(sums[0] / n), static_cast<uint16_t>(sums[1] / n),
                             static_cast<uint16_t>(sums[2] / n)});
      uint8_t* d = &rgb_[(static_cast<size_t>(top + j) * static_cast<size_t>(sheetWidth_) +
                          static_cast<size_t>(left + i)) *
                         3];
      d[0] = c.r;
      d[1] = c.g;
      d[2] = c.b;
    }
  }
}

void ContactSheet::MarkBreak(int32_t frame) {
  if (Covers(frame)) marks_[static_cast<size_t>(frame - first_)] |= kBreakMark;
}

void ContactSheet::MarkCombed(int32_t frame) {
  if (Covers(frame)) marks_[static_cast<size_t>(frame - first_)] |= kCombedMark;
}

void ContactSheet::AddSource(int32_t frame, const uint8_t* pixels) {
  const int32_t left = CellLeft(frame), top = BandTop(frame);
  Label(std::to_string(frame), left, top, kText);
  DrawThumbnail(left, top + kLabelHeight, pixels);
  const uint8_t marks = marks_[static_cast<size_t>(frame - first_)];
  const int32_t thumbTop = top + kLabelHeight;
  if (marks & kCombedMark) {
    Fill(left - 3, thumbTop - 3, thumbWidth_ + 6, 3, kCombed);
    Fill(left - 3, thumbTop + thumbHeight_, thumbWidth_ + 6, 3, kCombed);
    Fill(left - 3, thumbTop, 3, thumbHeight_, kCombed);
    Fill(left + thumbWidth_, thumbTop, 3, thumbHeight_, kCombed);
  }
  // A break starts a new cycle at this frame: a bar down its left side.
  if (marks & kBreakMark) Fill(left - 6, top, 5, kLabelHeight + thumbHeight_, kBreak);
}

void ContactSheet::AddOutput(int32_t frame, const uint8_t* pixels, int64_t outputIndex) {
  const int32_t left = CellLeft(frame);
  const int32_t labelTop = BandTop(frame) + kLabelHeight + thumbHeight_ + kMargin / 2;
  const int32_t top = labelTop + kLabelHeight;
  DrawThumbnail(left, top, pixels);
  if (outputIndex >= 0) {
    Label(std::to_string(outputIndex), left, labelTop, kKept);
    return;
  }
  // Left out: dimmed, crossed and barred in red.
  for (int32_t y = top; y < top + thumbHeight_; ++y) {
    for (int32_t x = left; x < left + thumbWidth_; ++x) {
      uint8_t* p = &rgb_[(static_cast<size_t>(y) * static_cast<size_t>(sheetWidth_) +
                          static_cast<size_t>(x)) *
                         3];
      for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(p[c] / 3);
    }
  }
  for (int32_t t = 0; t < thumbWidth_; ++t) {
    const int32_t y = static_cast<int32_t>(static_cast<int64_t>(t) * thumbHeight_ / thumbWidth_);
    Fill(left + t - 1, top + y - 1, 3, 3, kLeftOut);
    Fill(left + t - 1, top + thumbHeight_ - 1 - y - 1, 3, 3, kLeftOut);
  }
  Fill(left, labelTop + 2, thumbWidth_, kLabelHeight - 8, kLeftOut);
}

void ContactSheet::Save(const std::string& path) const {
  std::vector<uint8_t> png;
  const auto append = [](void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
  };
  if (!stbi_write_png_to_func(append, &png, sheetWidth_, sheetHeight_, 3, rgb_.data(),
                              sheetWidth_ * 3)) {
    throw CliError("cannot encode contact sheet " + path);
  }
  WriteWholeFile(path, png.data(), png.size());
}

}  // namespace cli
