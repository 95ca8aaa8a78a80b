// Reads a YUV4MPEG2 stream in any of the colour formats of cli/sample_format.h and hands out
// its frames as stored.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/sample_format.h"
#include "cli/stream_format.h"
#include "cli/two_slots.h"

namespace cli {

// What the reader takes, as the error for any other colour format says it.
inline constexpr const char* kFormatsRead =
    "velbrin-cli reads 4:2:0, 4:2:2, 4:4:4 and greyscale at 8, 9, 10, 12, 14 and 16 bits";

class Y4mReader final : public FrameSource {
 public:
  // Reads and checks the stream header at once; `name` is how errors call the stream.
  // From then on a thread of its own reads the frames one ahead of the caller, so that
  // reading the stream and working on the frame before run side by side.
  Y4mReader(std::FILE* file, std::string name);
  ~Y4mReader() override;
  Y4mReader(const Y4mReader&) = delete;
  Y4mReader& operator=(const Y4mReader&) = delete;

  const StreamFormat& Format() const override { return format_; }
  // The frame stays in its slot until the next call, while the reading thread fills the other.
  const uint8_t* Next() override;
  int64_t ExpectedFrames() const override { return expectedFrames_; }

 private:
  // One frame as stored: the Y, Cb and Cr planes in turn, or why there is none.
  struct Staged {
    enum class State { kFrame, kEnd, kError };
    std::vector<uint8_t> planes;
    State state = State::kEnd;
    std::string error;
  };

  // The next staged frame, or null at the end (throwing the reading thread's error if it
  // stopped on one); Release it when done.
  Staged* Acquire();
  bool ReadInto(Staged& slot);
  bool ReadFrame(std::vector<uint8_t>* planes, long long frame);
  std::string ReadLine(const char* what, bool* atEnd);
  [[noreturn]] void Fail(const std::string& problem) const;

  std::FILE* file_;
  std::string name_;
  StreamFormat format_;
  std::unique_ptr<FrameConverter> converter_;  // for the depth check of every frame read
  int64_t expectedFrames_ = -1;
  long long read_ = 0;                         // frames the reading thread has read
  bool holding_ = false;                       // the caller has the frame of one slot
  bool done_ = false;
  // Filled by the reading thread, frame after frame, up to the end of the stream or its first
  // fault, which Next reports when the caller reaches it. Last, so that the thread has ended
  // before anything it uses goes.
  TwoSlots<Staged> staged_{TwoSlots<Staged>::ThreadRole::kFills};
};

// Why a stream that does not start with "YUV4MPEG2" cannot be read, from its first bytes: the
// kind of video file it looks like, if any, and the ffmpeg command that makes a stream of it.
// `name` is the stream's as errors show it ("standard input" for a pipe).
std::string NotAStream(const std::string& start, const std::string& name);

// Reads the header fields of a YUV4MPEG2 header line (without its newline). Throws
// CliError naming the problem.
StreamFormat ParseY4mHeader(const std::string& line);

}  // namespace cli
