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

}  // namespace
}  // namespace analysis
