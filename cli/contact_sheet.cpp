/*
 * Draws a contact sheet into an RGB buffer and saves it as an image with stb_image_write. Frames
 * are laid out five to a band, each cell holding a numbered IN thumbnail of the source above an
 * OUT thumbnail of what was made of it. The constructor sizes the sheet from the sorted frame list
 * and draws the band labels and the legend. AddSource, AddOutput, MarkBreak and MarkCombed then
 * draw into cells, which Cell finds by binary search. marks_ keeps each cell's marks as bits, so a
 * mark given before its source is drawn once that source arrives.
 */
#include "cli/contact_sheet.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "cli/cli_error.h"
#include "cli/colour.h"
#include "cli/digit_font.h"
#include "cli/output_file.h"
#include "stb_image_write.h"

namespace cli {
namespace {

constexpr int32_t kColumns = 5;  // one cadence group per band
constexpr int32_t kThumbWidth = 360;
constexpr int32_t kMargin = 12;
constexpr int32_t kLabelScale = 2;
// Seven glyph rows scaled by kLabelScale, plus 6 pixels of room: 20 pixels.
constexpr int32_t kLabelHeight = 7 * kLabelScale + 6;
constexpr int32_t kRowLabelWidth = 56;
constexpr int32_t kLegendLines = 6;
constexpr int32_t kLegendLineHeight = kLabelHeight + 4;
// Text starts 40 pixels past the margin, and 46 characters at 6 columns each, doubled, take 552:
// 592 in all.
constexpr int32_t kLegendWidth = 40 + 46 * 6 * kLabelScale;  // the longest line's glyphs

constexpr uint8_t kBackground[3] = {28, 28, 32};
constexpr uint8_t kText[3] = {220, 220, 220};
constexpr uint8_t kKept[3] = {80, 200, 90};
constexpr uint8_t kLeftOut[3] = {230, 40, 40};
constexpr uint8_t kBreak[3] = {240, 210, 40};
constexpr uint8_t kCombed[3] = {220, 60, 220};
// Bits of marks_. kSourceAdded tells DrawMarks that the cell's thumbnail is already there to draw
// around.
constexpr uint8_t kBreakMark = 1;
constexpr uint8_t kCombedMark = 2;
constexpr uint8_t kSourceAdded = 4;

}  // namespace

namespace {

// A count of zero or less gives an empty list.
std::vector<int32_t> Range(int32_t first, int32_t count) {
  std::vector<int32_t> frames;
  for (int32_t f = first; f < first + count; ++f) frames.push_back(f);
  return frames;
}

}  // namespace

ContactSheet::ContactSheet(const StreamFormat& format, int32_t first, int32_t count)
    : ContactSheet(format, Range(first, count)) {}

ContactSheet::ContactSheet(const StreamFormat& format, std::vector<int32_t> frames)
    : format_(format), frames_(std::move(frames)) {
  // Cell binary-searches frames_, so it must be sorted, and a duplicate would take a second cell.
  std::sort(frames_.begin(), frames_.end());
  frames_.erase(std::unique(frames_.begin(), frames_.end()), frames_.end());
  // Large enough that the comb of two fields shows: half a standard-definition width.
  thumbWidth_ = std::min(kThumbWidth, format.width);
  thumbHeight_ = std::max<int32_t>(
      1, static_cast<int32_t>(static_cast<int64_t>(format.height) * thumbWidth_ / format.width));
  const auto cells = static_cast<int32_t>(frames_.size());
  // Bands round up: 12 frames take 3.
  const int32_t bands = (cells + kColumns - 1) / kColumns;
  // With 360-pixel thumbnails this is 56 + 5 * 372 + 12 = 1928, wide enough for the legend's 616.
  sheetWidth_ = std::max(kRowLabelWidth + kColumns * (thumbWidth_ + kMargin) + kMargin,
                         kLegendWidth + 2 * kMargin);
  // Each band holds an IN and an OUT stack of label and thumbnail, with two margins.
  sheetHeight_ = kMargin + bands * (2 * (kLabelHeight + thumbHeight_) + 2 * kMargin) +
                 kLegendLines * kLegendLineHeight + kMargin;
  rgb_.resize(static_cast<size_t>(sheetWidth_) * static_cast<size_t>(sheetHeight_) * 3);
  marks_.resize(frames_.size());
  Fill(0, 0, sheetWidth_, sheetHeight_, kBackground);
  // Each band starts at every fifth cell, and its IN and OUT words sit about halfway down their
  // thumbnails.
  for (size_t i = 0; i < frames_.size(); i += kColumns) {
    const int32_t top = BandTop(frames_[i]) + kLabelHeight;
    Label("IN", kMargin, top + thumbHeight_ / 2 - 7, kText);
    Label("OUT", kMargin, top + kLabelHeight + thumbHeight_ + thumbHeight_ / 2 - 7, kText);
  }
  DrawLegend();
}

// Returns -1 for a frame the sheet does not hold.
int32_t ContactSheet::Cell(int32_t frame) const {
  const auto at = std::lower_bound(frames_.begin(), frames_.end(), frame);
  return at != frames_.end() && *at == frame ? static_cast<int32_t>(at - frames_.begin()) : -1;
}

int32_t ContactSheet::CellLeft(int32_t frame) const {
  return kRowLabelWidth + kMargin + (Cell(frame) % kColumns) * (thumbWidth_ + kMargin);
}

int32_t ContactSheet::BandTop(int32_t frame) const {
  return kMargin + (Cell(frame) / kColumns) * (2 * (kLabelHeight + thumbHeight_) + 2 * kMargin);
}

// What the marks mean, at the foot of the sheet, each beside a sample of the mark.
void ContactSheet::DrawLegend() {
  // The legend is laid out upward from the foot of the sheet, one line per kLegendLineHeight.
  int32_t top = sheetHeight_ - kMargin - kLegendLines * kLegendLineHeight;
  const int32_t textLeft = kMargin + 40;
  const auto line = [&](const char* text) {
    Label(text, textLeft, top + 3, kText);
    top += kLegendLineHeight;
  };
  Label("IN", kMargin, top + 3, kText);
  line("SOURCE FRAMES, NUMBERED AS IN THE CLIP");
  Label("OUT", kMargin, top + 3, kText);
  line("WHAT THE PLUG-IN MAKES OF THEM");
  Label("0", kMargin, top + 3, kKept);
  line("KEPT: ITS FRAME NUMBER IN THE WRITTEN CLIP");
  Fill(kMargin, top + 3, 30, kLabelHeight - 8, kLeftOut);
  line("LEFT OUT AT THE TARGET RATE (CROSSED IN RED)");
  Fill(kMargin, top, 5, kLabelHeight, kBreak);
  line("BREAK: THE CADENCE STARTS AGAIN AT THIS FRAME");
  Fill(kMargin, top + 1, 30, 3, kCombed);
  Fill(kMargin, top + kLabelHeight - 4, 30, 3, kCombed);
  line("STILL COMBS, OR TO BE LOOKED AT");
}

void ContactSheet::Fill(int32_t left, int32_t top, int32_t width, int32_t height,
                        const uint8_t rgb[3]) {
  // Rectangles are clipped to the sheet, so marks drawn left of or past a cell's edge cannot write
  // outside rgb_.
  for (int32_t y = std::max(top, 0); y < std::min(top + height, sheetHeight_); ++y)
    for (int32_t x = std::max(left, 0); x < std::min(left + width, sheetWidth_); ++x)
      std::copy(rgb, rgb + 3, rgb_.begin() + (static_cast<ptrdiff_t>(y) * sheetWidth_ + x) * 3);
}

void ContactSheet::Label(const std::string& text, int32_t left, int32_t top, const uint8_t rgb[3]) {
  // Each lit pixel of the text is a 1x1 Fill, so labels are clipped the same way.
  DrawText(text, left, top, kLabelScale, [&](int x, int y) { Fill(x, y, 1, 1, rgb); });
}

// Each thumbnail row comes from one source row of the same parity, so that a frame whose
// two fields hold different pictures still shows its comb; columns are averaged.
void ContactSheet::DrawThumbnail(int32_t left, int32_t top, const uint8_t* pixels) {
  const int32_t w = format_.width, h = format_.height;
  for (int32_t j = 0; j < thumbHeight_; ++j) {
    // The row is scaled, then given the parity of j. With 480 rows and a 240-row thumbnail, j=3
    // maps to row 6 and becomes row 7. The clamp keeps the last row inside the picture.
    int32_t row = static_cast<int32_t>(static_cast<int64_t>(j) * h / thumbHeight_);
    row = std::min(h - 1, (row & ~1) | (j & 1));
    // Source rows are read as packed, each w * kBytesPerPixel bytes long.
    const uint8_t* line =
        pixels + static_cast<size_t>(row) * static_cast<size_t>(w) * kBytesPerPixel;
    for (int32_t i = 0; i < thumbWidth_; ++i) {
      // Columns x0 up to x1 are averaged, always at least one. At 720 wide with a 360-wide
      // thumbnail, column i averages source columns 2i and 2i+1.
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
  // Marks for frames not on the sheet are ignored.
  if (!Covers(frame)) return;
  marks_[static_cast<size_t>(Cell(frame))] |= kBreakMark;
  DrawMarks(frame);
}

void ContactSheet::MarkCombed(int32_t frame) {
  if (!Covers(frame)) return;
  marks_[static_cast<size_t>(Cell(frame))] |= kCombedMark;
  DrawMarks(frame);
}

// Draws the frame number, then the thumbnail below it, then any marks that were waiting for it.
void ContactSheet::AddSource(int32_t frame, const uint8_t* pixels) {
  const int32_t left = CellLeft(frame), top = BandTop(frame);
  Label(std::to_string(frame), left, top, kText);
  DrawThumbnail(left, top + kLabelHeight, pixels);
  marks_[static_cast<size_t>(Cell(frame))] |= kSourceAdded;
  DrawMarks(frame);
}

// Marks that come before the frame's source wait for it; those that come after it (found as
// the clip streamed) are drawn at once.
void ContactSheet::DrawMarks(int32_t frame) {
  const uint8_t marks = marks_[static_cast<size_t>(Cell(frame))];
  if (!(marks & kSourceAdded)) return;
  const int32_t left = CellLeft(frame), top = BandTop(frame);
  const int32_t thumbTop = top + kLabelHeight;
  if (marks & kCombedMark) {
    // Four 3-pixel strips make a magenta frame just outside the thumbnail.
    Fill(left - 3, thumbTop - 3, thumbWidth_ + 6, 3, kCombed);
    Fill(left - 3, thumbTop + thumbHeight_, thumbWidth_ + 6, 3, kCombed);
    Fill(left - 3, thumbTop, 3, thumbHeight_, kCombed);
    Fill(left + thumbWidth_, thumbTop, 3, thumbHeight_, kCombed);
  }
  // A break starts a new cycle at this frame: a bar down its left side.
  if (marks & kBreakMark) Fill(left - 6, top, 5, kLabelHeight + thumbHeight_, kBreak);
}

// The output thumbnail sits below the source, half a margin lower. A negative outputIndex means
// the frame was left out.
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
  // Two diagonals of 3x3 dots: y runs from 0 to thumbHeight_ as t crosses the width, once from the
  // top and once from the bottom.
  for (int32_t t = 0; t < thumbWidth_; ++t) {
    const int32_t y = static_cast<int32_t>(static_cast<int64_t>(t) * thumbHeight_ / thumbWidth_);
    Fill(left + t - 1, top + y - 1, 3, 3, kLeftOut);
    Fill(left + t - 1, top + thumbHeight_ - 1 - y - 1, 3, 3, kLeftOut);
  }
  // A red bar takes the place of the output number.
  Fill(left, labelTop + 2, thumbWidth_, kLabelHeight - 8, kLeftOut);
}

// SheetFormat runs first, so a bad name throws before anything is encoded. The image is built in
// memory, and the file is written only once encoding succeeds.
void ContactSheet::Save(const std::string& path) const {
  const std::string format = SheetFormat(path);
  std::vector<uint8_t> bytes;
  const auto append = [](void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* d = static_cast<const uint8_t*>(data);
    out->insert(out->end(), d, d + size);
  };
  const int w = sheetWidth_, h = sheetHeight_;
  const void* rgb = rgb_.data();
  int done = 0;
  // stb reports failure as 0. Since SheetFormat returns only four formats, the last branch is tga.
  if (format == "png")
    done = stbi_write_png_to_func(append, &bytes, w, h, 3, rgb, w * 3);
  else if (format == "jpg")
    done = stbi_write_jpg_to_func(append, &bytes, w, h, 3, rgb, 95);  // fine combs survive
  else if (format == "bmp")
    done = stbi_write_bmp_to_func(append, &bytes, w, h, 3, rgb);
  else
    done = stbi_write_tga_to_func(append, &bytes, w, h, 3, rgb);
  if (!done) throw CliError("cannot encode contact sheet " + path);
  WriteWholeFile(path, bytes.data(), bytes.size());
}

// "-" is always png. Otherwise the text after the last dot is lowercased, so "Sheet.JPEG" gives
// "jpg"; any other ending throws.
std::string SheetFormat(const std::string& path) {
  if (path == "-") return "png";
  const size_t dot = path.rfind('.');
  std::string ending = dot == std::string::npos ? std::string() : path.substr(dot + 1);
  for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ending == "jpeg") ending = "jpg";
  if (ending == "png" || ending == "jpg" || ending == "bmp" || ending == "tga") return ending;
  throw CliError("--sheet " + Printable(path) +
                 ": a contact sheet is written as .png, .jpg, .bmp or .tga; name it so");
}

}  // namespace cli
