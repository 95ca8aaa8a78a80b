// Writes frames of 6-byte pixels as a YUV4MPEG2 stream in the colour format, with the tags,
// of the stream they came from, or as the caller changed them.
#pragma once

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/sample_format.h"
#include "cli/stream_format.h"
#include "cli/two_slots.h"

namespace cli {

class Y4mWriter {
 public:
  // Writes the stream header at once, with the tags of `format`. From then on a thread of its
  // own writes each frame while the caller works on the next.
  Y4mWriter(std::FILE* file, std::string name, const StreamFormat& format);
  ~Y4mWriter();
  Y4mWriter(const Y4mWriter&) = delete;
  Y4mWriter& operator=(const Y4mWriter&) = delete;

  // Takes a copy of the frame. A write that failed for an earlier frame throws here.
  void Write(const uint8_t* pixels);
  // Returns once every frame is written; throws if a write failed. Nothing may be written
  // after it.
  void Finish();

 private:
  bool Put(const void* data, size_t size);
  void ThrowIfFailed() const;

  std::FILE* file_;
  std::string name_;
  const FrameConverter converter_;
  std::atomic<bool> failed_ = false;
  std::string error_;  // set by the writing thread before failed_
  bool finished_ = false;
  // Frames as stored (the Y, Cb and Cr planes in turn), written out by a thread of their own
  // while the caller fills the other. Last, so that the thread has ended before anything it
  // uses goes.
  TwoSlots<std::vector<uint8_t>> planes_{TwoSlots<std::vector<uint8_t>>::ThreadRole::kEmpties};
};

std::string FormatY4mHeader(const StreamFormat& format);

}  // namespace cli
