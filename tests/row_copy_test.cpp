// The row copy under every length a picture row can have, at odd alignments and strides, and
// over a frame large enough to take the path that writes around the cache. Sources are
// exactly as long as the rows read, so a read past them is a heap overflow under the
// sanitizers; everything of the destination outside the rows must keep its canary.
#include "cadence/row_copy.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace cadence {
namespace {

constexpr uint8_t kCanary = 0xA5;
constexpr size_t kTail = 40;

struct Shape {
  size_t rowBytes;
  int32_t rows;
  size_t dstOffset;  // from an allocation's start, to vary the alignment
  size_t srcOffset;
  size_t dstGap;  // bytes between one row's end and the next row's start
  size_t srcGap;
};

void CheckCopy(const Shape& s) {
  const size_t rows = static_cast<size_t>(s.rows);
  const size_t dstStride = s.rowBytes + s.dstGap;
  const size_t srcStride = s.rowBytes + s.srcGap;
  std::vector<uint8_t> src(s.srcOffset + (rows - 1) * srcStride + s.rowBytes);
  for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(i * 7 + i / 251 + 1);
  std::vector<uint8_t> dst(s.dstOffset + (rows - 1) * dstStride + s.rowBytes + kTail, kCanary);

  CopyRows(dst.data() + s.dstOffset, static_cast<ptrdiff_t>(dstStride), src.data() + s.srcOffset,
           static_cast<ptrdiff_t>(srcStride), s.rowBytes, s.rows);

  std::vector<uint8_t> expected(dst.size(), kCanary);
  for (size_t r = 0; r < rows; ++r)
    for (size_t c = 0; c < s.rowBytes; ++c)
      expected[s.dstOffset + r * dstStride + c] = src[s.srcOffset + r * srcStride + c];
  ASSERT_TRUE(dst == expected);
}

TEST(RowCopyTest, CopiesExactlyTheRowsAtEveryLength) {
  const struct {
    size_t dstOffset;
    size_t srcOffset;
    size_t dstGap;
    size_t srcGap;
  } placements[] = {{0, 0, 0, 0}, {1, 3, 0, 0}, {15, 0, 5, 5}, {7, 9, 6, 0}, {0, 1, 0, 12}};
  for (const auto& p : placements) {
    for (const int32_t rows : {1, 3}) {
      for (size_t rowBytes = 1; rowBytes <= 200; ++rowBytes) {
        SCOPED_TRACE(::testing::Message()
                     << "row bytes " << rowBytes << " rows " << rows << " offsets " << p.dstOffset
                     << "/" << p.srcOffset << " gaps " << p.dstGap << "/" << p.srcGap);
        CheckCopy({rowBytes, rows, p.dstOffset, p.srcOffset, p.dstGap, p.srcGap});
      }
    }
  }
}

TEST(RowCopyTest, NothingToCopyWritesNothing) {
  const Shape shapes[] = {{0, 3, 1, 0, 6, 6}, {12, 0, 0, 0, 0, 0}, {12, -4, 0, 0, 0, 0}};
  for (const Shape& s : shapes) {
    SCOPED_TRACE(::testing::Message() << s.rowBytes << " x " << s.rows);
    std::vector<uint8_t> dst(64, kCanary);
    const std::vector<uint8_t> src(64, 1);
    CopyRows(dst.data() + s.dstOffset, static_cast<ptrdiff_t>(s.rowBytes + s.dstGap), src.data(),
             static_cast<ptrdiff_t>(s.rowBytes + s.srcGap), s.rowBytes, s.rows);
    EXPECT_EQ(dst, std::vector<uint8_t>(64, kCanary));
  }
}

// Full-size frames, padded and packed, misaligned: several MiB in one call.
TEST(RowCopyTest, CopiesLargeFrames) {
  const Shape shapes[] = {
      // One field of a 1080-line frame padded to 1936 pixels: every other row, from a source
      // laid out the same way, as a woven frame copies it.
      {1920 * 6, 540, 3, 5, 1920 * 6 + 2 * 16 * 6, 1920 * 6 + 2 * 16 * 6},
      {1920 * 6, 540, 3, 5, 96, 96},  // 540 rows padded by 16 pixels each
      {1920 * 6, 1080, 0, 0, 0, 0},   // a packed frame: one long row
      {1921 * 6, 401, 13, 2, 6, 0},
  };
  for (const Shape& s : shapes) {
    SCOPED_TRACE(::testing::Message() << s.rowBytes << " x " << s.rows);
    CheckCopy(s);
  }
}

}  // namespace
}  // namespace cadence
