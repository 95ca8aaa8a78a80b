// The source frames the host holds at one time: a ring of a few frames around the one being
// rendered, so that a clip of any length runs in the same memory. The ring is where the
// plug-in is fed, so it holds the plug-in's pixels: each frame is widened from the planes the
// source stores as it comes in.
#pragma once

#include <cstdint>
#include <vector>

#include "cli/sample_format.h"
#include "cli/stream_format.h"

namespace cli {

class FrameWindow {
 public:
  // `slots` frames of `format`; the plug-in needs the current and the previous one.
  FrameWindow(const StreamFormat& format, int32_t slots);

  // Reads the next frame of `source` into the ring, over the oldest one held. False at the
  // end of the clip, with nothing changed.
  bool Advance(FrameSource& source);

  // Frames 0 to Count() - 1 have been read; the last Held() of them are in the ring.
  int32_t Count() const { return count_; }
  int32_t Held() const { return count_ < slots_ ? count_ : slots_; }
  bool Holds(int32_t frame) const { return frame < count_ && frame >= count_ - Held(); }

  // Pixels of a frame the ring holds.
  const uint8_t* Frame(int32_t frame) const;

 private:
  FrameConverter converter_;
  int32_t slots_;
  size_t frameBytes_;
  std::vector<uint8_t> storage_;
  int32_t count_ = 0;
};

}  // namespace cli
