// What a clip is, apart from its pictures: the size, the rate and the tags that travel with
// it. Pictures are held the way the plug-in takes them: rows of 6-byte pixels, each the
// three 16-bit samples Y, Cb, Cr of one position, little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace cli {

constexpr int32_t kBytesPerPixel = 6;

struct Rational {
  int64_t num = 30;
  int64_t den = 1;
};

struct StreamFormat {
  int32_t width = 0;
  int32_t height = 0;
  Rational rate;
  std::string aspect = "1:1";           // the A tag as written
  std::vector<std::string> extensions;  // X tags, passed through to the output

  size_t FrameBytes() const {
    return static_cast<size_t>(width) * static_cast<size_t>(height) * kBytesPerPixel;
  }
};

// Where the frames come from: a stream or the built-in sample. Next fills `pixels`
// (FrameBytes of the format) and answers false at the clean end of the clip; a broken
// clip throws CliError.
class FrameSource {
 public:
  virtual ~FrameSource() = default;
  virtual const StreamFormat& Format() const = 0;
  virtual bool Next(uint8_t* pixels) = 0;
};

}  // namespace cli
