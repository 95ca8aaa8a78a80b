// A PNG overview of a run of frames: for each group of five, the source frames in a row
// with the output frames below them, left-out frames crossed out in red, so that combed
// sources and clean results are seen at a glance. Where the cadence was found from the
// clip, a yellow bar marks each break and a magenta frame each source that still combs.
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

  bool Covers(int32_t frame) const { return frame >= first_ && frame < first_ + count_; }
  // Marks for frames of the range; given before the frame's source is added.
  void MarkBreak(int32_t frame);
  void MarkCombed(int32_t frame);
  void AddSource(int32_t frame, const uint8_t* pixels);
  // `outputIndex` is the frame's number in the written clip; -1 when it was left out.
  void AddOutput(int32_t frame, const uint8_t* pixels, int64_t outputIndex);
  // Frames of the range past the end of the clip stay blank.
  void Save(const std::string& path) const;

 private:
  void DrawThumbnail(int32_t left, int32_t top, const uint8_t* pixels);
  void Fill(int32_t left, int32_t top, int32_t width, int32_t height, const uint8_t rgb[3]);
  void Label(const std::string& text, int32_t left, int32_t top, const uint8_t rgb[3]);
  int32_t CellLeft(int32_t frame) const;
  int32_t BandTop(int32_t frame) const;

  StreamFormat format_;
  int32_t first_, count_;
  int32_t thumbWidth_, thumbHeight_;
  int32_t sheetWidth_, sheetHeight_;
  std::vector<uint8_t> rgb_;
  std::vector<uint8_t> marks_;  // per frame of the range: kBreakMark and kCombedMark bits
};

}  // namespace cli
