// What a clip is, apart from its pictures: the size, the rate, how its samples are stored and
// the tags that travel with it. Sources hand pictures out as stored; where the plug-in takes
// them they become rows of 6-byte pixels, each the three 16-bit samples Y, Cb, Cr of one
// position, little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cadence/frame_image.h"

namespace cli {

using cadence::kBytesPerPixel;

struct Rational {
  int64_t num = 30;
  int64_t den = 1;

  bool operator==(const Rational&) const = default;
};

// How the chroma of a stored picture is sampled against its luma.
enum class Sampling {
  k420,   // half the width, half the height: chroma rows alternate between the two fields
  k422,   // half the width
  k444,   // every position
  kMono,  // no chroma: the pixels get the neutral value
};

struct StreamFormat {
  int32_t width = 0;
  int32_t height = 0;
  Rational rate;
  Sampling sampling = Sampling::k444;
  int32_t bits = 16;                    // 8, or 9 to 16 held in 16-bit little-endian words
  std::string colour = "444p16";        // the C tag as written, which the output repeats
  std::string interlace = "p";          // the I tag's letter as written; empty: none given
  std::string aspect = "1:1";           // the A tag as written
  std::vector<std::string> extensions;  // X tags, passed through to the output

  // The bytes of a picture as the plug-in takes it, whatever the stream holds.
  size_t FrameBytes() const {
    return static_cast<size_t>(width) * static_cast<size_t>(height) * kBytesPerPixel;
  }

  bool operator==(const StreamFormat&) const = default;
};

// Where the frames come from: a stream or the built-in sample. Next hands out the next picture
// as the stream stores it (cli/sample_format.h: the Y plane, then Cb and Cr unless greyscale,
// StoredFrameBytes of the format in all), valid until the next call; null at the clean end of
// the clip. A broken clip, or a sample above the largest of the format's depth, throws
// CliError. Each user takes what it needs from the planes: the frame window widens them to the
// plug-in's pixels, the cadence analysis reads the luma and the chroma's change.
class FrameSource {
 public:
  virtual ~FrameSource() = default;
  virtual const StreamFormat& Format() const = 0;
  virtual const uint8_t* Next() = 0;
  // How many frames the clip holds where that is known before its end (a stream read from an
  // ordinary file: from its size), for progress; else -1.
  virtual int64_t ExpectedFrames() const { return -1; }
};

}  // namespace cli
