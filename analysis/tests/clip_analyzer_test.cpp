// Pictures in the plug-in's pixels, with padded rows, measure the same as their luma alone.
#include "analysis/clip_analyzer.h"

#include <gtest/gtest.h>

#include "synthetic_telecine.h"

namespace analysis {
namespace {

TEST(ClipAnalyzerTest, PaddedPixelsMeasureAsTheirLuma) {
  // 37 columns: two runs of sixteen taken together and five alone.
  const testing::Clip clip = testing::Telecine(0, 12, 1, false, 37, 22);
  constexpr int32_t kPitch = 41;
  ClipAnalyzer analyzer;
  for (const LumaPlane& luma : clip.frames) {
    // Chroma and padding hold values that would show if they were read as luma.
    std::vector<uint8_t> pixels(static_cast<size_t>(kPitch) * 22 * 6, 0xEE);
    for (int32_t y = 0; y < luma.height; ++y)
      for (int32_t x = 0; x < luma.width; ++x) {
        uint8_t* p = &pixels[(static_cast<size_t>(y) * kPitch + static_cast<size_t>(x)) * 6];
        p[0] = static_cast<uint8_t>(x * 7);  // the low bits of Y play no part
        p[1] = luma.Row(y)[x];
        p[2] = static_cast<uint8_t>(x);
      }
    analyzer.AddFrame(pixels.data(), 37, 22, kPitch);
  }
  const std::vector<FrameMeasures> want = testing::Measure(clip);
  ASSERT_EQ(analyzer.Measures().size(), want.size());
  for (size_t f = 0; f < want.size(); ++f) {
    const FrameMeasures& got = analyzer.Measures()[f];
    EXPECT_DOUBLE_EQ(got.combAsIs, want[f].combAsIs) << "frame " << f;
    EXPECT_DOUBLE_EQ(got.combWoven[0], want[f].combWoven[0]) << "frame " << f;
    EXPECT_DOUBLE_EQ(got.combWoven[1], want[f].combWoven[1]) << "frame " << f;
    EXPECT_DOUBLE_EQ(got.evenChange, want[f].evenChange) << "frame " << f;
    EXPECT_DOUBLE_EQ(got.oddChange, want[f].oddChange) << "frame " << f;
  }
}

}  // namespace
}  // namespace analysis
