/*
 * Reads the stream's C tag as a sampling and bit depth, sizes the Y, Cb and Cr planes a picture is
 * stored in, and converts between those planes and the plug-in's pixels. A FrameConverter is made
 * once per format and works out the plane sizes, the sample width and, for greyscale, a row of
 * neutral chroma. FitsDepth checks a stored picture's samples, Widen turns it into pixels a row at
 * a time through PackRow8 or PackRow16, and Narrow writes pixels back into stored planes through
 * UnpackRow8 or UnpackRow16.
 */
#include "cli/sample_format.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "cli/plane_packing.h"

namespace cli {
namespace {

struct SamplingName {
  const char* prefix;
  Sampling sampling;
};

// Each prefix is matched at the start of the tag, and what follows it names the depth.
constexpr SamplingName kSamplings[] = {
    {"420", Sampling::k420},
    {"422", Sampling::k422},
    {"444", Sampling::k444},
    {"mono", Sampling::kMono},
};

// The deeper formats that ffmpeg writes; the tags of other depths are refused rather than
// guessed at.
constexpr int32_t kDeepBits[] = {9, 10, 12, 14, 16};

}  // namespace

std::optional<ColourFormat> ParseColourTag(const std::string& tag) {
  // The 4:2:0 sitings of 8-bit pictures.
  if (tag == "420jpeg" || tag == "420mpeg2" || tag == "420paldv") {
    return ColourFormat{Sampling::k420, 8};
  }
  for (const SamplingName& s : kSamplings) {
    const std::string prefix = s.prefix;
    if (tag.rfind(prefix, 0) != 0) continue;
    // For example "422p10" leaves "p10", whose 'p' is stripped below to match 10; "mono12" has no
    // 'p'; a bare "444" leaves nothing and means 8 bits.
    std::string depth = tag.substr(prefix.size());
    if (depth.empty()) return ColourFormat{s.sampling, 8};
    if (s.sampling != Sampling::kMono) {
      if (depth[0] != 'p') return std::nullopt;
      depth.erase(0, 1);
    }
    for (int32_t bits : kDeepBits) {
      if (depth == std::to_string(bits)) return ColourFormat{s.sampling, bits};
    }
    // The first prefix that matches decides: a tag it begins with but whose depth is not listed
    // gets no format.
    return std::nullopt;
  }
  return std::nullopt;
}

namespace {

bool HalfWidthChroma(Sampling sampling) {
  return sampling == Sampling::k420 || sampling == Sampling::k422;
}

}  // namespace

ChromaPlane ChromaPlaneOf(const StreamFormat& format) {
  const size_t w = static_cast<size_t>(format.width);
  const size_t h = static_cast<size_t>(format.height);
  // Zero-sized planes leave StoredFrameBytes counting the luma alone.
  if (format.sampling == Sampling::kMono) return {0, 0};
  // Odd sizes round up: a width of 5 gives chroma rows of 3 samples.
  return {HalfWidthChroma(format.sampling) ? (w + 1) / 2 : w,
          format.sampling == Sampling::k420 ? (h + 1) / 2 : h};
}

size_t StoredFrameBytes(const StreamFormat& format) {
  const ChromaPlane chroma = ChromaPlaneOf(format);
  const size_t luma = static_cast<size_t>(format.width) * static_cast<size_t>(format.height);
  // For example 640x360 at 4:2:0 with 10 bits: (230400 + 2 * 320 * 180) * 2 = 691200 bytes.
  return (luma + 2 * chroma.width * chroma.height) * (format.bits > 8 ? 2 : 1);
}

FrameConverter::FrameConverter(const StreamFormat& format)
    : width_(static_cast<size_t>(format.width)),
      height_(static_cast<size_t>(format.height)),
      storedBytes_(StoredFrameBytes(format)),
      sampling_(format.sampling),
      bits_(format.bits),
      sampleBytes_(format.bits > 8 ? 2 : 1),
      halfChroma_(HalfWidthChroma(format.sampling)),
      chromaWidth_(ChromaPlaneOf(format).width),
      chromaHeight_(ChromaPlaneOf(format).height) {
  if (sampling_ == Sampling::kMono) {
    // The middle of the range at the stream's own depth, which widens to 0x8000.
    neutral_.resize(width_ * sampleBytes_);
    for (size_t x = 0; x < width_; ++x) {
      if (sampleBytes_ == 1) {
        neutral_[x] = 0x80;
      } else {
        // For 10 bits this is 512, which the shift of 16 - 10 turns into 0x8000.
        const uint32_t v = 1u << (bits_ - 1);
        neutral_[2 * x] = static_cast<uint8_t>(v & 0xFF);
        neutral_[2 * x + 1] = static_cast<uint8_t>(v >> 8);
      }
    }
  }
}

size_t FrameConverter::ChromaRowOf(size_t row) const {
  if (sampling_ != Sampling::k420) return row;
  // Row 4j + f reads chroma row 2j + f, as does row 4j + f + 2: row 5 and row 7 read 3, row 6
  // reads 2. With a height of 6 there are 3 chroma rows, so row 5 would ask for row 3 and is held
  // to row 2.
  return std::min(2 * (row / 4) + row % 2, chromaHeight_ - 1);
}

bool FrameConverter::FitsDepth(const uint8_t* stored) const {
  if (bits_ == 8 || bits_ == 16) return true;
  static_assert(std::endian::native == std::endian::little, "stored words are little-endian");
  // Four words at a time: the bits above the depth, in every word, are all 0.
  uint64_t above = 0xFFFFu & ~((1u << bits_) - 1);
  above |= above << 16;
  above |= above << 32;
  uint64_t seen = 0;
  size_t i = 0;
  for (; i + 8 <= storedBytes_; i += 8) {
    uint64_t words;
    std::memcpy(&words, stored + i, 8);
    seen |= words;
  }
  // What is left after the last whole group of 8 bytes is checked one 2-byte word at a time.
  for (; i + 1 < storedBytes_; i += 2)
    seen |= static_cast<uint64_t>(stored[i] | stored[i + 1] << 8);
  // OR-ing every word together sets a high bit exactly when some word has it, so one test covers
  // the whole picture.
  return (seen & above) == 0;
}

void FrameConverter::Widen(const uint8_t* stored, uint8_t* pixels) const {
  const size_t lumaRow = width_ * sampleBytes_;
  const size_t chromaRow = chromaWidth_ * sampleBytes_;
  const uint8_t* cbPlane = stored + lumaRow * height_;
  const uint8_t* crPlane = cbPlane + chromaRow * chromaHeight_;
  for (size_t r = 0; r < height_; ++r) {
    const uint8_t* y = stored + r * lumaRow;
    const uint8_t* cb = neutral_.data();
    const uint8_t* cr = neutral_.data();
    if (sampling_ != Sampling::kMono) {
      const size_t k = ChromaRowOf(r);
      cb = cbPlane + k * chromaRow;
      cr = crPlane + k * chromaRow;
    }
    uint8_t* out = pixels + r * width_ * kBytesPerPixel;
    if (sampleBytes_ == 1) {
      PackRow8(y, cb, cr, width_, halfChroma_, out);
    } else {
      PackRow16(y, cb, cr, width_, halfChroma_, bits_, out);
    }
  }
}

void FrameConverter::Narrow(const uint8_t* pixels, uint8_t* stored) const {
  const size_t lumaRow = width_ * sampleBytes_;
  const size_t chromaRow = chromaWidth_ * sampleBytes_;
  uint8_t* cbPlane = stored + lumaRow * height_;
  uint8_t* crPlane = cbPlane + chromaRow * chromaHeight_;
  for (size_t r = 0; r < height_; ++r) {
    uint8_t* cb = nullptr;
    uint8_t* cr = nullptr;
    // Each chroma row is taken from the first picture row it was given to.
    if (sampling_ == Sampling::k422 || sampling_ == Sampling::k444 ||
        (sampling_ == Sampling::k420 && r % 4 < 2 && 2 * (r / 4) + r % 2 < chromaHeight_)) {
      const size_t k = ChromaRowOf(r);
      cb = cbPlane + k * chromaRow;
      cr = crPlane + k * chromaRow;
    }
    const uint8_t* in = pixels + r * width_ * kBytesPerPixel;
    uint8_t* y = stored + r * lumaRow;
    if (sampleBytes_ == 1) {
      UnpackRow8(in, width_, halfChroma_, y, cb, cr);
    } else {
      UnpackRow16(in, width_, halfChroma_, bits_, y, cb, cr);
    }
  }
}

}  // namespace cli
