// Planes to 6-byte pixels and back, by the plain loop and by SSE2, at every length around the
// eight- and sixteen-pixel steps and at addresses that are not 16-byte aligned: 16-bit planes
// as a whole, and rows of 8-bit samples with chroma at every position or every second one.
#include "cli/plane_packing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "cli/tests/row_name.h"

namespace cli {
namespace {

struct Way {
  const char* name;
  decltype(&packing::PackPortable) pack;
  decltype(&packing::UnpackPortable) unpack;
  bool needsSse2;
};

const Way kWays[] = {
    {"Portable", packing::PackPortable, packing::UnpackPortable, false},
    {"Sse2", packing::PackSse2, packing::UnpackSse2, true},
    {"Chosen", PackPlanes, UnpackPlanes, false},
};

class Packing : public ::testing::TestWithParam<Way> {
 protected:
  void SetUp() override {
    if (GetParam().needsSse2 && !packing::HaveSse2()) GTEST_SKIP() << "no SSE2 here";
  }
};

// Sample i of plane p is a word that names both, so a sample in the wrong place shows.
uint16_t Sample(size_t plane, size_t i) {
  return static_cast<uint16_t>(plane << 13 | (i * 37) % 8192);
}

TEST_P(Packing, PixelsHoldTheThreeSamplesInTurnAndComeBack) {
  for (size_t count = 0; count <= 41; ++count) {
    for (size_t shift : {size_t{0}, size_t{1}, size_t{6}}) {
      SCOPED_TRACE(::testing::Message() << count << " pixels, " << shift << " bytes off");
      // One buffer per plane, each off alignment by `shift`, with a canary byte past the end.
      std::vector<uint8_t> planes[3];
      for (size_t p = 0; p < 3; ++p) {
        planes[p].assign(shift + 2 * count + 1, 0xA5);
        for (size_t i = 0; i < count; ++i) {
          planes[p][shift + 2 * i] = static_cast<uint8_t>(Sample(p, i) & 0xFF);
          planes[p][shift + 2 * i + 1] = static_cast<uint8_t>(Sample(p, i) >> 8);
        }
      }
      std::vector<uint8_t> pixels(shift + 6 * count + 1, 0x5A);
      GetParam().pack(planes[0].data() + shift, planes[1].data() + shift, planes[2].data() + shift,
                      count, pixels.data() + shift);
      for (size_t i = 0; i < count; ++i) {
        for (size_t p = 0; p < 3; ++p) {
          const uint8_t* s = &pixels[shift + 6 * i + 2 * p];
          ASSERT_EQ(s[0] | s[1] << 8, Sample(p, i)) << "pixel " << i << " sample " << p;
        }
      }
      ASSERT_EQ(pixels.back(), 0x5A) << "written past the last pixel";

      std::vector<uint8_t> back[3];
      for (auto& b : back) b.assign(shift + 2 * count + 1, 0xA5);
      GetParam().unpack(pixels.data() + shift, count, back[0].data() + shift,
                        back[1].data() + shift, back[2].data() + shift);
      for (size_t p = 0; p < 3; ++p) ASSERT_EQ(back[p], planes[p]) << "plane " << p;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, Packing, ::testing::ValuesIn(kWays), test::RowName());

struct RowWay {
  const char* name;
  decltype(&packing::PackRow8Portable) pack;
  decltype(&packing::UnpackRow8Portable) unpack;
  bool needsSse2;
};

const RowWay kRowWays[] = {
    {"Portable", packing::PackRow8Portable, packing::UnpackRow8Portable, false},
    {"Sse2", packing::PackRow8Sse2, packing::UnpackRow8Sse2, true},
    {"Chosen", PackRow8, UnpackRow8, false},
};

class Rows8 : public ::testing::TestWithParam<RowWay> {
 protected:
  void SetUp() override {
    if (GetParam().needsSse2 && !packing::HaveSse2()) GTEST_SKIP() << "no SSE2 here";
  }
};

// Byte i of plane p, distinct across the planes and over a row.
uint8_t Byte8(size_t plane, size_t i) { return static_cast<uint8_t>(plane * 85 + i * 7 + 1); }

TEST_P(Rows8, SamplesBecomeTopBytesOfWordsAndComeBack) {
  for (bool half : {false, true}) {
    for (size_t count = 0; count <= 41; ++count) {
      for (size_t shift : {size_t{0}, size_t{1}, size_t{6}}) {
        SCOPED_TRACE(::testing::Message() << count << " pixels, " << shift << " bytes off"
                                          << (half ? ", half-width chroma" : ""));
        const size_t chroma = half ? (count + 1) / 2 : count;
        std::vector<uint8_t> planes[3];
        for (size_t p = 0; p < 3; ++p) {
          const size_t n = p == 0 ? count : chroma;
          planes[p].assign(shift + n + 1, 0xA5);
          for (size_t i = 0; i < n; ++i) planes[p][shift + i] = Byte8(p, i);
        }
        std::vector<uint8_t> pixels(shift + 6 * count + 1, 0x5A);
        GetParam().pack(planes[0].data() + shift, planes[1].data() + shift,
                        planes[2].data() + shift, count, half, pixels.data() + shift);
        for (size_t i = 0; i < count; ++i) {
          for (size_t p = 0; p < 3; ++p) {
            const uint8_t* s = &pixels[shift + 6 * i + 2 * p];
            const size_t from = p == 0 || !half ? i : i / 2;
            ASSERT_EQ(s[0] | s[1] << 8, Byte8(p, from) << 8) << "pixel " << i << " sample " << p;
          }
        }
        ASSERT_EQ(pixels.back(), 0x5A) << "written past the last pixel";

        std::vector<uint8_t> back[3];
        for (size_t p = 0; p < 3; ++p) back[p].assign(planes[p].size(), 0xA5);
        GetParam().unpack(pixels.data() + shift, count, half, back[0].data() + shift,
                          back[1].data() + shift, back[2].data() + shift);
        for (size_t p = 0; p < 3; ++p) ASSERT_EQ(back[p], planes[p]) << "plane " << p;

        // Luma alone leaves the chroma rows untouched.
        std::vector<uint8_t> lumaOnly(planes[0].size(), 0xA5);
        GetParam().unpack(pixels.data() + shift, count, half, lumaOnly.data() + shift, nullptr,
                          nullptr);
        ASSERT_EQ(lumaOnly, planes[0]);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, Rows8, ::testing::ValuesIn(kRowWays), test::RowName());

}  // namespace
}  // namespace cli
