// The frames of the report that a contact sheet shows, and the planes of a stored picture that
// the cadence finding measures.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "cli/cadence_finding.h"
#include "cli/sample_format.h"

namespace cli {
namespace {

// The sheet of the frames the report names: each break with the frame before it, the marks,
// the frames the save drops in a troubled window and those that comb, each once, in order.
TEST(ReportFrames, AreWhatTheReportNames) {
  analysis::ClipReport r;
  r.frames = 60;
  r.breaks = {{0, 0, 3, {}}, {17, 0, 2, {}}};
  r.dropMarks = {19};
  r.troubledWindows = {{40, 42, false, true, false}};
  r.combed = {{55, analysis::CombReason::kOrphanField}};
  r.toInspect = {16};
  EXPECT_EQ(ReportFrames(r), (std::vector<int32_t>{0, 16, 17, 19, 42, 55}));
  analysis::ClipReport nothing;
  nothing.frames = 8;
  EXPECT_EQ(ReportFrames(nothing), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
}

// The stream's I tag declares the field order for the search where it says t or b; a
// progressive, mixed or missing tag declares none.
TEST(SearchSettingsFor, TakeTheOrderTheStreamDeclares) {
  const struct {
    const char* tag;
    std::optional<bool> swapped;
  } cases[] = {
      {"t", true}, {"b", false}, {"p", std::nullopt}, {"m", std::nullopt}, {"", std::nullopt}};
  for (const auto& c : cases) {
    StreamFormat format;
    format.interlace = c.tag;
    const analysis::SearchSettings settings = SearchSettingsFor(format, 300);
    EXPECT_EQ(settings.declaredFieldOrderSwapped, c.swapped) << c.tag;
    EXPECT_EQ(settings.editCapacity, 300);
  }
}

// Each sampling and depth stores its Cr plane where MeasurePicture reads it: a change of the
// odd rows of Cr alone is the odd field's colour, and nothing of the luma.
TEST(MeasurePicture, ReadsEachPlaneWhereTheFormatStoresIt) {
  const struct {
    Sampling sampling;
    int32_t bits;
  } cases[] = {{Sampling::k420, 8},
               {Sampling::k422, 8},
               {Sampling::k444, 8},
               {Sampling::k420, 10},
               {Sampling::kMono, 8}};
  for (const auto& c : cases) {
    StreamFormat format;
    format.width = 6;
    format.height = 8;
    format.sampling = c.sampling;
    format.bits = c.bits;
    const ChromaPlane chroma = ChromaPlaneOf(format);
    const size_t bytes = c.bits > 8 ? 2 : 1;
    const size_t crStart = (48 + chroma.width * chroma.height) * bytes;
    analysis::ClipAnalyzer analyzer;
    for (int32_t picture = 0; picture < 2; ++picture) {
      std::vector<uint8_t> stored(StoredFrameBytes(format), 0);
      // The low byte of each sample: the same level at either depth once shifted.
      for (size_t y = 1; picture == 1 && y < chroma.height; y += 2)
        for (size_t x = 0; x < chroma.width; ++x)
          stored[crStart + (y * chroma.width + x) * bytes] =
              static_cast<uint8_t>(8 << (c.bits - 8));
      MeasurePicture(analyzer, stored.data(), format);
    }
    const analysis::FrameMeasures& m = analyzer.Measures().back();
    EXPECT_EQ(m.evenChange + m.oddChange, 0);
    EXPECT_EQ(m.colourChange[0], 0);
    EXPECT_EQ(m.colourChange[1], c.sampling == Sampling::kMono ? 0 : 8)
        << static_cast<int>(c.sampling) << " at " << c.bits;
  }
}

}  // namespace
}  // namespace cli
