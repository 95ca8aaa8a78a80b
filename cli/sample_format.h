// The colour formats of a YUV4MPEG2 stream that velbrin-cli reads and writes, and how their
// pictures become the plug-in's 6-byte pixels and back.
//
// Samples of 8 bits become v << 8 and those of 9 to 16 bits v << (16 - bits): the 16-bit
// samples then mean what they mean in a 16-bit picture, black, white and neutral chroma in
// their places, so the contact sheet and the cadence finding read them as they read any
// other. The plug-in only moves whole samples, so taking the top bits back is exact.
//
// Chroma of half the width or height is repeated over the positions it covers. 4:2:0 is
// taken as interlaced whatever the stream says: chroma row 2j + f belongs to field f (the
// even rows of the picture for f = 0, the odd for f = 1) and covers that field's luma rows
// 2j and 2j + 1, picture rows 4j + f and 4j + f + 2. Weaving whole rows then keeps each field's
// chroma with it, and a frame the plug-in passes through or weaves narrows back to the very
// samples it came from, taken from picture row 4j + f and even columns. That holds for any
// size: a picture whose height is 2 more than a multiple of 4 has one bottom-field row without
// a chroma row of its own field, which borrows the last chroma row and is never read back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/stream_format.h"

namespace cli {

struct ColourFormat {
  Sampling sampling;
  int32_t bits;
};

// The formats of the C tags read: 420jpeg, 420mpeg2, 420paldv and 420 (the siting only matters
// for showing the picture), 422, 444 and mono at 8 bits, and each of 420, 422, 444 and mono
// with p9, p10, p12, p14 or p16 (mono without the p). Nothing for any other tag.
std::optional<ColourFormat> ParseColourTag(const std::string& tag);

struct ChromaPlane {
  size_t width;
  size_t height;
};

// The size of each of the Cb and Cr planes as stored; none for greyscale.
ChromaPlane ChromaPlaneOf(const StreamFormat& format);

// The bytes of one picture as the stream stores it: Y, then Cb and Cr (none for mono).
size_t StoredFrameBytes(const StreamFormat& format);

// Pictures as stored to pixels and back, for one format.
class FrameConverter {
 public:
  explicit FrameConverter(const StreamFormat& format);

  // Whether every sample of the StoredFrameBytes at `stored` fits the format's bit depth: a
  // larger one could not come back from 16 bits.
  bool FitsDepth(const uint8_t* stored) const;
  // StoredFrameBytes at `stored` to FrameBytes at `pixels`; the samples fit the depth.
  void Widen(const uint8_t* stored, uint8_t* pixels) const;
  // FrameBytes at `pixels` to StoredFrameBytes at `stored`.
  void Narrow(const uint8_t* pixels, uint8_t* stored) const;

 private:
  // The chroma row that picture row `row` takes its chroma from.
  size_t ChromaRowOf(size_t row) const;

  size_t width_;
  size_t height_;
  size_t storedBytes_;
  Sampling sampling_;
  int32_t bits_;
  size_t sampleBytes_;
  bool halfChroma_;  // Cb and Cr hold a sample for every two pixels of a row
  size_t chromaWidth_;
  size_t chromaHeight_;
  std::vector<uint8_t> neutral_;  // a row of neutral chroma, for greyscale
};

}  // namespace cli
