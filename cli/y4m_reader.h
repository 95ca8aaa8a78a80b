// Reads a YUV4MPEG2 stream in any of the colour formats of cli/sample_format.h and hands out
// its frames as 6-byte pixels.
#pragma once

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/sample_format.h"
#include "cli/stream_format.h"
#include "cli/system.h"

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
  bool Next(uint8_t* pixels) override;

 private:
  // One frame as stored: the Y, Cb and Cr planes in turn, or why there is none.
  struct Staged {
    enum class State { kFrame, kEnd, kError };
    std::vector<uint8_t> planes;
    State state = State::kEnd;
    std::string error;
  };

  void ReadFrames();
  bool ReadFrame(std::vector<uint8_t>* planes, long long frame);
  std::string ReadLine(const char* what, bool* atEnd);
  [[noreturn]] void Fail(const std::string& problem) const;

  std::FILE* file_;
  std::string name_;
  StreamFormat format_;
  Staged staged_[2];
  // One pair per staging slot: the slot holds a frame (or the end) for Next, and Next has
  // taken what the slot held.
  Signal ready_[2] = {Signal(false), Signal(false)};
  Signal free_[2] = {Signal(true), Signal(true)};
  std::unique_ptr<FrameConverter> converter_;
  std::unique_ptr<Thread> thread_;
  std::atomic<bool> stop_ = false;
  int next_ = 0;
  long long handedOut_ = 0;
  bool done_ = false;
};

// Reads the header fields of a YUV4MPEG2 header line (without its newline). Throws
// CliError naming the problem.
StreamFormat ParseY4mHeader(const std::string& line);

}  // namespace cli
