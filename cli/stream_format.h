// What a clip is, apart from its pictures: the size, the rate, how its samples are stored and
// the tags that travel with it. Pictures are held the way the plug-in takes them: rows of
// 6-byte pixels, each the three 16-bit samples Y, Cb, Cr of one position, little-endian.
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

// Where the frames come from: a stream or the built-in sample. Next fills `pixels`
// (FrameBytes of the format) and answers false at the clean end of the clip; a broken
// clip throws CliError.
class FrameSource {
 public:
  virtual ~FrameSource() = default;
  virtual const StreamFormat& Format() const = 0;
  virtual bool Next(uint8_t* pixels) = 0;

  // For the cadence analysis, which looks at nothing but the top eight bits of Y: sources
  // that store 8-bit luma answer true and hand out the next frame's Y plane as stored
  // (width x height bytes, row after row) with NextLuma, with the same end and the same
  // errors as Next, without making the pixels first.
  virtual bool HasEightBitLuma() const { return false; }
  virtual bool NextLuma(uint8_t* /*luma*/) { return false; }
};

}  // namespace cli
