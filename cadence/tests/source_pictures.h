// Pictures for the frame-building tests: every source byte tells which picture, row and
// column it comes from, and everything of an output that must stay untouched holds a canary.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "cadence/frame_image.h"
#include "cadence/mod5.h"

namespace cadence::test {

using Picture = std::vector<uint8_t>;

constexpr uint8_t kCanary = 0xA5;
// Fills the bytes past the width in each source row, so a copy of a whole pitch shows up.
constexpr uint8_t kSourcePadding = 0x5A;

struct Layout {
  const char* name;
  int32_t width;
  int32_t height;
  int32_t pitch;

  size_t RowBytes() const { return width > 0 ? static_cast<size_t>(width) * kBytesPerPixel : 0; }
  size_t Stride() const { return static_cast<size_t>(pitch) * kBytesPerPixel; }
  size_t Rows() const { return height > 0 ? static_cast<size_t>(height) : 0; }
};

// Exactly `height` rows, so a read past the picture is a heap overflow. Pictures with
// different tags differ in every byte inside the width.
inline Picture MakePicture(const Layout& layout, uint8_t tag) {
  Picture picture(layout.Rows() * layout.Stride(), kSourcePadding);
  for (size_t r = 0; r < layout.Rows(); ++r)
    for (size_t c = 0; c < layout.RowBytes(); ++c)
      picture[r * layout.Stride() + c] = static_cast<uint8_t>(tag ^ (r * 37 + c));
  return picture;
}

// A source frame whose even rows come from one picture and odd rows from another, as
// pulldown leaves two frames of every five.
inline Picture Interleave(const Layout& layout, const Picture& even, const Picture& odd) {
  Picture frame = even;
  for (size_t r = 1; r < layout.Rows(); r += 2)
    for (size_t c = 0; c < layout.Stride(); ++c)
      frame[r * layout.Stride() + c] = odd[r * layout.Stride() + c];
  return frame;
}

// An output picture with two spare rows below it, all canary.
inline Picture BlankOutput(const Layout& layout) {
  return Picture((layout.Rows() + 2) * layout.Stride(), kCanary);
}

inline FrameImage ImageOf(Picture& output, const Layout& layout) {
  return {output.data(), layout.width, layout.height, layout.pitch};
}

// What a blank output must hold afterwards: row r of the picture that rowSource(r) names,
// over the width only; canary everywhere else.
template <typename RowSource>
Picture ExpectedOutput(const Layout& layout, RowSource rowSource) {
  Picture expected = BlankOutput(layout);
  for (size_t r = 0; r < layout.Rows(); ++r) {
    const Picture& source = rowSource(static_cast<int32_t>(r));
    for (size_t c = 0; c < layout.RowBytes(); ++c)
      expected[r * layout.Stride() + c] = source[r * layout.Stride() + c];
  }
  return expected;
}

// Hands out source pictures by source frame number, null for frames it was not given, and
// writes down every request in order.
class RecordingSources final : public SourceFrameProvider {
 public:
  using Request = std::pair<int32_t, int32_t>;  // frame, offset

  void Add(int32_t sourceFrame, Picture picture) { pictures_[sourceFrame] = std::move(picture); }

  const uint8_t* PictureAt(int32_t frame, int32_t offset) override {
    requests.emplace_back(frame, offset);
    const auto found = pictures_.find(FrameAt(frame, offset));
    return found == pictures_.end() ? nullptr : found->second.data();  // a missing picture
  }

  std::vector<Request> requests;

 private:
  std::map<int32_t, Picture> pictures_;
};

}  // namespace cadence::test
