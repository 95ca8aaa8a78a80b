// A picture that shows frames of a run: five frames to a band, the source frames in a row
// with the output frames below them, left-out frames crossed out in red, so that combed
// sources and clean results are seen at a glance. Where the cadence was found from the
// clip, a yellow bar marks each break and a magenta frame each source that still combs; a
// legend at the foot says so. Written as PNG, JPEG, BMP or TGA by the name's ending.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/stream_format.h"

namespace cli {

class ContactSheet {
 public:
  // Frames first to first + count - 1 of a clip of `format`.
  ContactSheet(const StreamFormat& format, int32_t first, int32_t count);
  // The given frames, in order, each once.
  ContactSheet(const StreamFormat& format, std::vector<int32_t> frames);

  bool Covers(int32_t frame) const { return Cell(frame) >= 0; }
  // Marks for frames of the sheet, before or after the frame's source is added.
  void MarkBreak(int32_t frame);
  void MarkCombed(int32_t frame);
  void AddSource(int32_t frame, const uint8_t* pixels);
  // `outputIndex` is the frame's number in the written clip; -1 when it was left out.
  void AddOutput(int32_t frame, const uint8_t* pixels, int64_t outputIndex);
  // Frames past the end of the clip stay blank. The name's ending picks the image format;
  // "-" is standard output, as PNG.
  void Save(const std::string& path) const;

 private:
  void DrawThumbnail(int32_t left, int32_t top, const uint8_t* pixels);
  void Fill(int32_t left, int32_t top, int32_t width, int32_t height, const uint8_t rgb[3]);
  void Label(const std::string& text, int32_t left, int32_t top, const uint8_t rgb[3]);
  int32_t Cell(int32_t frame) const;  // its place on the sheet, or -1
  int32_t CellLeft(int32_t frame) const;
  int32_t BandTop(int32_t frame) const;
  void DrawLegend();
  void DrawMarks(int32_t frame);

  StreamFormat format_;
  std::vector<int32_t> frames_;  // ascending
  int32_t thumbWidth_, thumbHeight_;
  int32_t sheetWidth_, sheetHeight_;
  std::vector<uint8_t> rgb_;
  std::vector<uint8_t> marks_;  // per cell: kBreakMark, kCombedMark and kSourceAdded bits
};

// What a sheet named `path` is written as: "png", "jpg", "bmp" or "tga". Throws CliError
// for any other ending, naming those.
std::string SheetFormat(const std::string& path);

}  // namespace cli
