// Luma planes as clips store them measure alike at every depth: the same pictures at 8 bits
// and shifted up to 10 or 16 bits in little-endian words give the very same measures.
#include "analysis/clip_analyzer.h"

#include <gtest/gtest.h>

#include "synthetic_telecine.h"

namespace analysis {
namespace {

std::vector<FrameMeasures> MeasuredAt(const testing::Clip& clip, int32_t bits) {
  ClipAnalyzer analyzer;
  for (const LumaPlane<uint8_t>& luma : clip.frames) {
    std::vector<uint8_t> stored;
    for (uint8_t v : luma.samples) {
      if (bits == 8) {
        stored.push_back(v);
      } else {
        const uint32_t word = static_cast<uint32_t>(v) << (bits - 8);
        stored.push_back(static_cast<uint8_t>(word & 0xFF));
        stored.push_back(static_cast<uint8_t>(word >> 8));
      }
    }
    analyzer.AddLuma(stored.data(), luma.width, luma.height, bits);
  }
  return analyzer.Measures();
}

TEST(ClipAnalyzerTest, StoredPlanesMeasureAlikeAtEveryDepth) {
  // 37 columns: two runs of sixteen taken together and five alone.
  const testing::Clip clip = testing::Telecine(0, 12, 1, false, 37, 22);
  const std::vector<FrameMeasures> want = testing::Measure(clip);
  for (int32_t bits : {8, 10, 16}) {
    SCOPED_TRACE(bits);
    const std::vector<FrameMeasures> got = MeasuredAt(clip, bits);
    ASSERT_EQ(got.size(), want.size());
    for (size_t f = 0; f < want.size(); ++f) {
      EXPECT_EQ(got[f].combAsIs, want[f].combAsIs) << "frame " << f;
      EXPECT_EQ(got[f].combWoven[0], want[f].combWoven[0]) << "frame " << f;
      EXPECT_EQ(got[f].combWoven[1], want[f].combWoven[1]) << "frame " << f;
      EXPECT_EQ(got[f].evenChange, want[f].evenChange) << "frame " << f;
      EXPECT_EQ(got[f].oddChange, want[f].oddChange) << "frame " << f;
    }
  }
  // Something moves between the pictures, so the measures are not all zero.
  EXPECT_GT(want[3].evenChange + want[3].oddChange, 0);
}

// Chroma rows alternate between the fields: a change in the odd rows of one plane is the odd
// field's colour, at every depth, and the first picture is measured against itself.
TEST(ClipAnalyzerTest, ColourChangesAreTheFieldsOwn) {
  for (int32_t bits : {8, 10}) {
    SCOPED_TRACE(bits);
    const int32_t w = 6, h = 4;
    const std::vector<uint8_t> luma(static_cast<size_t>(w * h) * (bits > 8 ? 2 : 1), 0);
    auto plane = [&](uint8_t oddRows) {
      std::vector<uint8_t> stored;
      for (int32_t y = 0; y < h / 2; ++y)
        for (int32_t x = 0; x < w / 2; ++x) {
          const uint32_t v = static_cast<uint32_t>(y % 2 ? oddRows : 128) << (bits - 8);
          stored.push_back(static_cast<uint8_t>(v & 0xFF));
          if (bits > 8) stored.push_back(static_cast<uint8_t>(v >> 8));
        }
      return stored;
    };
    ClipAnalyzer analyzer;
    for (const uint8_t odd : {uint8_t{100}, uint8_t{104}}) {
      analyzer.AddLuma(luma.data(), w, h, bits);
      analyzer.AddChroma(0, plane(128).data(), w / 2, h / 2, bits);
      analyzer.AddChroma(1, plane(odd).data(), w / 2, h / 2, bits);
    }
    const std::vector<FrameMeasures>& m = analyzer.Measures();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].colourChange[0] + m[0].colourChange[1], 0);
    EXPECT_EQ(m[1].colourChange[0], 0);
    EXPECT_EQ(m[1].colourChange[1], 4);
    EXPECT_EQ(m[1].evenChange + m[1].oddChange, 0);
  }
}

}  // namespace
}  // namespace analysis
