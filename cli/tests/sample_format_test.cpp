// Stored pictures of every colour format read become pixels and back: the tags, the sizes of
// stored frames, the samples' places in the pixels, and the exactness that undoing pulldown
// relies on, for frames woven from two pictures as well as for frames passed through.
#include "cli/sample_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "cli/tests/row_name.h"

namespace cli {
namespace {

struct TagCase {
  const char* name;
  const char* tag;
  bool read;
  Sampling sampling;
  int32_t bits;
};

const TagCase kTags[] = {
    {"Jpeg", "420jpeg", true, Sampling::k420, 8},
    {"Mpeg2", "420mpeg2", true, Sampling::k420, 8},
    {"Paldv", "420paldv", true, Sampling::k420, 8},
    {"Plain420", "420", true, Sampling::k420, 8},
    {"Plain422", "422", true, Sampling::k422, 8},
    {"Plain444", "444", true, Sampling::k444, 8},
    {"Mono", "mono", true, Sampling::kMono, 8},
    {"P9", "420p9", true, Sampling::k420, 9},
    {"P10", "422p10", true, Sampling::k422, 10},
    {"P12", "444p12", true, Sampling::k444, 12},
    {"P14", "420p14", true, Sampling::k420, 14},
    {"P16", "444p16", true, Sampling::k444, 16},
    {"Mono10", "mono10", true, Sampling::kMono, 10},
    {"Mono16", "mono16", true, Sampling::kMono, 16},
    {"P11", "420p11", false, {}, 0},
    {"P8", "444p8", false, {}, 0},
    {"PWithoutDepth", "422p", false, {}, 0},
    {"MonoWithP", "monop16", false, {}, 0},
    {"SitingOf422", "422jpeg", false, {}, 0},
    {"SitingRunsOn", "420jpegx", false, {}, 0},
    {"FourOneOne", "411", false, {}, 0},
    {"Alpha", "444alpha", false, {}, 0},
    {"Empty", "", false, {}, 0},
};

class ColourTags : public ::testing::TestWithParam<TagCase> {};

TEST_P(ColourTags, NameTheirSamplingAndDepth) {
  const std::optional<ColourFormat> f = ParseColourTag(GetParam().tag);
  ASSERT_EQ(f.has_value(), GetParam().read);
  if (!f) return;
  EXPECT_EQ(f->sampling, GetParam().sampling);
  EXPECT_EQ(f->bits, GetParam().bits);
}

INSTANTIATE_TEST_SUITE_P(Formats, ColourTags, ::testing::ValuesIn(kTags), test::RowName());

struct FormatCase {
  const char* name;
  Sampling sampling;
  int32_t bits;
};

const FormatCase kFormats[] = {
    {"Yuv420", Sampling::k420, 8},     {"Yuv422", Sampling::k422, 8},
    {"Yuv444", Sampling::k444, 8},     {"Mono", Sampling::kMono, 8},
    {"Yuv420p10", Sampling::k420, 10}, {"Yuv422p12", Sampling::k422, 12},
    {"Yuv444p9", Sampling::k444, 9},   {"Yuv420p16", Sampling::k420, 16},
    {"Yuv444p16", Sampling::k444, 16}, {"Mono12", Sampling::kMono, 12},
};

StreamFormat FormatOf(const FormatCase& c, int32_t width, int32_t height) {
  StreamFormat f;
  f.width = width;
  f.height = height;
  f.sampling = c.sampling;
  f.bits = c.bits;
  return f;
}

// One stored picture as planes of whole samples, and its bytes as the stream holds them.
struct Stored {
  size_t width, height, chromaWidth, chromaHeight;
  int32_t bits;
  std::vector<uint32_t> planes[3];

  Stored(const StreamFormat& f, std::mt19937& random)
      : width(static_cast<size_t>(f.width)), height(static_cast<size_t>(f.height)), bits(f.bits) {
    const bool half = f.sampling == Sampling::k420 || f.sampling == Sampling::k422;
    chromaWidth = f.sampling == Sampling::kMono ? 0 : half ? (width + 1) / 2 : width;
    chromaHeight = f.sampling == Sampling::kMono  ? 0
                   : f.sampling == Sampling::k420 ? (height + 1) / 2
                                                  : height;
    std::uniform_int_distribution<uint32_t> sample(0, (1u << bits) - 1);
    planes[0].resize(width * height);
    planes[1].resize(chromaWidth * chromaHeight);
    planes[2].resize(chromaWidth * chromaHeight);
    for (auto& p : planes)
      for (uint32_t& v : p) v = sample(random);
  }

  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> bytes;
    for (const auto& p : planes) {
      for (uint32_t v : p) {
        bytes.push_back(static_cast<uint8_t>(v & 0xFF));
        if (bits > 8) bytes.push_back(static_cast<uint8_t>(v >> 8));
      }
    }
    return bytes;
  }
};

uint16_t Word(const std::vector<uint8_t>& pixels, size_t width, size_t x, size_t row, int c) {
  const uint8_t* p = &pixels[(row * width + x) * 6 + 2 * static_cast<size_t>(c)];
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

class Conversion : public ::testing::TestWithParam<FormatCase> {};

// Every sample lands, shifted up to 16 bits, on each position it covers; for 4:2:0, chroma
// row k only ever on rows of field k mod 2, besides the one row that has none of its own.
TEST_P(Conversion, SamplesLandOnThePositionsTheyCover) {
  std::mt19937 random(7);
  for (int32_t width : {1, 2, 5, 16, 33}) {
    for (int32_t height : {1, 2, 3, 4, 5, 6, 7, 10}) {
      SCOPED_TRACE(::testing::Message() << width << "x" << height);
      const StreamFormat format = FormatOf(GetParam(), width, height);
      const Stored s(format, random);
      const std::vector<uint8_t> bytes = s.Bytes();
      ASSERT_EQ(bytes.size(), StoredFrameBytes(format));
      std::vector<uint8_t> pixels(format.FrameBytes());
      ASSERT_TRUE(FrameConverter(format).FitsDepth(bytes.data()));
      FrameConverter(format).Widen(bytes.data(), pixels.data());
      const int shift = 16 - s.bits;
      for (size_t r = 0; r < s.height; ++r) {
        for (size_t x = 0; x < s.width; ++x) {
          ASSERT_EQ(Word(pixels, s.width, x, r, 0), s.planes[0][r * s.width + x] << shift);
          uint32_t cb = 1u << (s.bits - 1), cr = cb;
          if (s.chromaWidth != 0) {
            size_t k = r;
            if (format.sampling == Sampling::k420) {
              k = 2 * (r / 4) + r % 2;
              if (k >= s.chromaHeight) {
                // The bottom field's last row where 4 does not divide the height plus 2.
                ASSERT_EQ(s.height % 4, 2u);
                ASSERT_EQ(r, s.height - 1);
                k = s.chromaHeight - 1;
              }
              ASSERT_TRUE(k == s.chromaHeight - 1 || k % 2 == r % 2) << "row " << r;
            }
            const size_t c = k * s.chromaWidth + (s.chromaWidth == s.width ? x : x / 2);
            cb = s.planes[1][c];
            cr = s.planes[2][c];
          }
          ASSERT_EQ(Word(pixels, s.width, x, r, 1), cb << shift) << x << "," << r;
          ASSERT_EQ(Word(pixels, s.width, x, r, 2), cr << shift) << x << "," << r;
        }
      }
    }
  }
}

// Two pictures widened, woven (even rows of one, odd rows of the other) and narrowed give the
// luma rows and the chroma rows of each field back from the picture that field came from;
// a picture passed through comes back whole.
TEST_P(Conversion, WovenAndPassedThroughFramesNarrowBackExactly) {
  std::mt19937 random(11);
  for (int32_t width : {1, 2, 5, 16, 33}) {
    for (int32_t height : {1, 2, 3, 4, 5, 6, 7, 10}) {
      SCOPED_TRACE(::testing::Message() << width << "x" << height);
      const StreamFormat format = FormatOf(GetParam(), width, height);
      const FrameConverter converter(format);
      const Stored a(format, random), b(format, random);
      std::vector<uint8_t> pa(format.FrameBytes()), pb(format.FrameBytes());
      converter.Widen(a.Bytes().data(), pa.data());
      converter.Widen(b.Bytes().data(), pb.data());

      std::vector<uint8_t> back(StoredFrameBytes(format), 0xEE);
      converter.Narrow(pa.data(), back.data());
      EXPECT_EQ(back, a.Bytes()) << "passed through";

      const size_t rowBytes = static_cast<size_t>(width) * 6;
      std::vector<uint8_t> woven(pa);
      for (size_t r = 1; r < a.height; r += 2)
        std::memcpy(&woven[r * rowBytes], &pb[r * rowBytes], rowBytes);
      Stored want = a;
      for (size_t r = 1; r < a.height; r += 2) {
        for (size_t x = 0; x < a.width; ++x)
          want.planes[0][r * a.width + x] = b.planes[0][r * a.width + x];
      }
      // Chroma rows of the bottom field: the odd ones in 4:2:0, those of odd rows otherwise.
      for (size_t k = 1; k < a.chromaHeight; k += 2) {
        for (size_t x = 0; x < a.chromaWidth; ++x) {
          for (int p : {1, 2})
            want.planes[p][k * a.chromaWidth + x] = b.planes[p][k * a.chromaWidth + x];
        }
      }
      std::fill(back.begin(), back.end(), 0xEE);
      converter.Narrow(woven.data(), back.data());
      EXPECT_EQ(back, want.Bytes()) << "woven";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, Conversion, ::testing::ValuesIn(kFormats), test::RowName());

// A sample above the depth's largest value cannot come back from 16 bits, so it is refused.
TEST(Conversion, SamplesAboveTheDepthAreRefused) {
  for (const FormatCase& c : kFormats) {
    if (c.bits == 8 || c.bits == 16) continue;
    SCOPED_TRACE(c.name);
    const StreamFormat format = FormatOf(c, 6, 4);
    const FrameConverter converter(format);
    const size_t bytes = StoredFrameBytes(format);
    for (size_t at : {size_t{0}, bytes / 2, bytes - 2}) {
      std::vector<uint8_t> stored(bytes, 0);
      stored[at] = static_cast<uint8_t>((1 << c.bits) & 0xFF);
      stored[at + 1] = static_cast<uint8_t>((1 << c.bits) >> 8);
      EXPECT_FALSE(converter.FitsDepth(stored.data())) << "sample at byte " << at;
      stored[at] = static_cast<uint8_t>(((1 << c.bits) - 1) & 0xFF);
      stored[at + 1] = static_cast<uint8_t>(((1 << c.bits) - 1) >> 8);
      EXPECT_TRUE(converter.FitsDepth(stored.data())) << "sample at byte " << at;
    }
  }
}

}  // namespace
}  // namespace cli
