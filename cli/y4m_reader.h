// Reads a YUV4MPEG2 stream of 4:4:4 pictures at 16 bits (colour space tag C444p16) and
// hands out its frames packed as 6-byte pixels.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "cli/stream_format.h"

namespace cli {

// The ffmpeg options that turn any clip into what the reader takes.
inline constexpr const char* kConvertHint =
    "convert with: ffmpeg -i IN -pix_fmt yuv444p16le -strict -1 -f yuv4mpegpipe OUT";

class Y4mReader final : public FrameSource {
 public:
  // Reads and checks the stream header at once; `name` is how errors call the stream.
  Y4mReader(std::FILE* file, std::string name);

  const StreamFormat& Format() const override { return format_; }
  bool Next(uint8_t* pixels) override;

 private:
  std::string ReadLine(const char* what, bool* atEnd);
  [[noreturn]] void Fail(const std::string& problem) const;

  std::FILE* file_;
  std::string name_;
  StreamFormat format_;
  std::vector<uint8_t> planes_;  // one frame as stored: the Y, Cb and Cr planes in turn
  long long framesRead_ = 0;
};

// Reads the header fields of a YUV4MPEG2 header line (without its newline). Throws
// CliError naming the problem.
StreamFormat ParseY4mHeader(const std::string& line);

}  // namespace cli
