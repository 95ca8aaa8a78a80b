// The row copy and the weave under every length a picture row can have, at odd alignments and
// strides, and over pictures on either side of the size from which they write around the
// cache. Sources are exactly as long as the rows read, so a read past them is a heap overflow
// under the sanitizers; everything of the destination outside the rows must keep its canary.
#include "cadence/row_copy.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <utility>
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
      // Every other row of a 1080-line frame padded to 1936 pixels, on both sides: rows
      // skipped between the rows copied.
      {1920 * 6, 540, 3, 5, 1920 * 6 + 2 * 16 * 6, 1920 * 6 + 2 * 16 * 6},
      {1920 * 6, 540, 3, 5, 96, 96},  // 540 rows padded by 16 pixels each
      {1920 * 6, 1080, 0, 0, 0, 0},   // a packed frame: one long row
      {1920 * 6, 1080, 3, 5, 0, 0},   // the same, misaligned
      {1921 * 6, 401, 13, 2, 6, 0},
      // Either side of a mebibyte, the smallest picture written around the cache.
      {4320, 242, 1, 7, 384, 384},
      {4320, 243, 1, 7, 384, 384},
  };
  for (const Shape& s : shapes) {
    SCOPED_TRACE(::testing::Message() << s.rowBytes << " x " << s.rows);
    CheckCopy(s);
  }
}

struct WeaveShape {
  size_t rowBytes;
  int32_t rows;
  size_t dstOffset;  // from an allocation's start, to vary the alignment
  size_t evenOffset;
  size_t oddOffset;
  size_t gap;  // bytes between one row's end and the next row's start, in all three pictures
};

// Each source ends with the last row the weave reads from it.
void CheckWeave(const WeaveShape& s) {
  const size_t rows = static_cast<size_t>(s.rows);
  const size_t stride = s.rowBytes + s.gap;
  const size_t lastEven = (rows - 1) / 2 * 2;
  const size_t lastOdd = rows >= 2 ? (rows - 2) / 2 * 2 + 1 : 0;
  std::vector<uint8_t> even(s.evenOffset + lastEven * stride + s.rowBytes);
  std::vector<uint8_t> odd(s.oddOffset + (rows >= 2 ? lastOdd * stride + s.rowBytes : 0));
  for (size_t i = 0; i < even.size(); ++i) even[i] = static_cast<uint8_t>(i * 7 + i / 251 + 1);
  for (size_t i = 0; i < odd.size(); ++i) odd[i] = static_cast<uint8_t>(i * 13 + i / 241 + 2);
  std::vector<uint8_t> dst(s.dstOffset + (rows - 1) * stride + s.rowBytes + kTail, kCanary);

  WeaveRows(dst.data() + s.dstOffset, even.data() + s.evenOffset, odd.data() + s.oddOffset,
            static_cast<ptrdiff_t>(stride), s.rowBytes, s.rows);

  std::vector<uint8_t> expected(dst.size(), kCanary);
  for (size_t r = 0; r < rows; ++r) {
    const uint8_t* row =
        r % 2 == 0 ? &even[s.evenOffset + r * stride] : &odd[s.oddOffset + r * stride];
    for (size_t c = 0; c < s.rowBytes; ++c) expected[s.dstOffset + r * stride + c] = row[c];
  }
  ASSERT_TRUE(dst == expected);
}

TEST(WeaveRowsTest, TakesEachRowFromThePictureOfItsParity) {
  const struct {
    size_t dstOffset;
    size_t evenOffset;
    size_t oddOffset;
    size_t gap;
  } placements[] = {{0, 0, 0, 0}, {1, 3, 0, 0}, {15, 0, 9, 5}, {7, 9, 2, 6}, {0, 1, 1, 12}};
  for (const auto& p : placements) {
    for (const int32_t rows : {1, 2, 3, 6}) {
      for (size_t rowBytes = 1; rowBytes <= 200; ++rowBytes) {
        SCOPED_TRACE(::testing::Message()
                     << "row bytes " << rowBytes << " rows " << rows << " offsets " << p.dstOffset
                     << "/" << p.evenOffset << "/" << p.oddOffset << " gap " << p.gap);
        CheckWeave({rowBytes, rows, p.dstOffset, p.evenOffset, p.oddOffset, p.gap});
      }
    }
  }
}

TEST(WeaveRowsTest, WeavesLargePictures) {
  const WeaveShape shapes[] = {
      {1920 * 6, 1080, 0, 0, 0, 0},  // packed rows, every part aligned
      {1920 * 6, 1080, 5, 3, 11, 64 * 6},
      {720 * 6, 480, 0, 0, 0, 0},
      {720 * 6, 481, 9, 1, 2, 64 * 6},  // an odd height: the even picture gives the last row
      // Either side of a mebibyte, the smallest picture written around the cache.
      {4320, 242, 3, 0, 5, 6},
      {4320, 243, 3, 0, 5, 6},
  };
  for (const WeaveShape& s : shapes) {
    SCOPED_TRACE(::testing::Message() << s.rowBytes << " x " << s.rows);
    CheckWeave(s);
  }
}

TEST(WeaveRowsTest, NothingToWeaveWritesNothing) {
  for (const auto& [rowBytes, rows] : {std::pair<size_t, int32_t>{0, 3}, {12, 0}, {12, -4}}) {
    SCOPED_TRACE(::testing::Message() << rowBytes << " x " << rows);
    std::vector<uint8_t> dst(64, kCanary);
    const std::vector<uint8_t> src(64, 1);
    WeaveRows(dst.data(), src.data(), src.data(), 16, rowBytes, rows);
    EXPECT_EQ(dst, std::vector<uint8_t>(64, kCanary));
  }
}

}  // namespace
}  // namespace cadence
