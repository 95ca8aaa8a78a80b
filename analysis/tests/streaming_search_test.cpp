// The cadence decided as a clip streams past, held to the whole clip's search over the same
// measures: the same field order, phases, drop marks and report wherever the look-ahead
// reaches far enough, and a say in how far it fell short where it does not.
#include "analysis/streaming_search.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "synthetic_telecine.h"

namespace analysis {
namespace {

using testing::Clip;

// Frames 0 to `frames` - 1 of the pictures first, first + 1, ... telecined from `skip`.
Clip Film(int32_t first, int32_t frames, int32_t skip) {
  return testing::Telecine(first, frames, skip, true);
}

Clip Cuts() {
  Clip clip = Film(0, 37, 0);
  for (int32_t i = 1; i < 10; ++i) testing::Append(clip, Film(1000 * i, 23 + 3 * i, (i * 3) % 5));
  return clip;
}

Clip VideoAndStill() {
  Clip clip = Film(0, 30, 0);
  testing::Append(clip, testing::Video(500, 20));
  testing::Append(clip, Film(1000, 30, 2));
  testing::Append(clip, testing::Still(2000, 15));
  testing::Append(clip, Film(3000, 31, 4));
  return clip;
}

// Frames taken out after the pulldown, one at every place in the cycle.
Clip FramesRemoved() {
  Clip clip = Film(0, 160, 1);
  for (int32_t f : {121, 97, 64, 33, 12}) {
    clip.frames.erase(clip.frames.begin() + f);
    clip.fields.erase(clip.fields.begin() + f);
  }
  return clip;
}

// A long scene with a frame taken out every 37: the drop plan shifts drops along chains of
// marks, which an end of the look-ahead taken for the clip's end would start where the clip
// needs none.
Clip ManyFramesRemoved() {
  Clip clip = Film(0, 700, 2);
  for (int32_t f = 680; f > 0; f -= 37) {
    clip.frames.erase(clip.frames.begin() + f);
    clip.fields.erase(clip.fields.begin() + f);
  }
  return clip;
}

// Streams the measures through a search with `lookAhead`, checking as it goes that nothing
// is decided later than the look-ahead allows or taken back.
StreamingSearch Stream(const std::vector<FrameMeasures>& measures, int32_t lookAhead,
                       std::optional<bool> forcedOrder = std::nullopt) {
  StreamingSearch search(lookAhead, forcedOrder);
  int32_t decided = 0;
  std::vector<uint8_t> seen;
  for (const FrameMeasures& m : measures) {
    search.Add(m);
    EXPECT_GE(search.Decided(), decided);
    decided = search.Decided();
    EXPECT_LE(search.Measured() - decided, lookAhead + std::max(5, lookAhead / 4) + 5 + 5);
    EXPECT_EQ(search.FieldOrderKnown(), forcedOrder || search.Measured() >= lookAhead);
    EXPECT_TRUE(std::equal(seen.begin(), seen.end(), search.Phases().begin()));
    seen.assign(search.Phases().begin(), search.Phases().begin() + decided);
  }
  search.Finish();
  EXPECT_EQ(search.Decided(), search.Measured());
  return search;
}

struct StreamCase {
  const char* name;
  Clip (*make)();
};

class SameAsWholeSearchTest : public ::testing::TestWithParam<StreamCase> {};

// With a look-ahead of a hundred frames, and of forty, the streamed decisions are the whole
// clip's: the report made at the end is the two-pass report, byte for byte.
TEST_P(SameAsWholeSearchTest, SameReport) {
  const std::vector<FrameMeasures> measures = testing::Measure(GetParam().make());
  const ClipReport whole = MakeReport(measures, ChoosePhases(measures));
  for (int32_t lookAhead : {100, 40}) {
    SCOPED_TRACE("look-ahead " + std::to_string(lookAhead));
    const StreamingSearch search = Stream(measures, lookAhead);
    EXPECT_TRUE(search.CompareWithWholeSearch().Same());
    EXPECT_EQ(ReportJson(search.Report()), ReportJson(whole));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Clips, SameAsWholeSearchTest,
    ::testing::Values(StreamCase{"clean", [] { return Film(0, 96, 3); }}, StreamCase{"cuts", Cuts},
                      StreamCase{"video_and_still", VideoAndStill},
                      StreamCase{"frames_removed", FramesRemoved},
                      StreamCase{"many_frames_removed", ManyFramesRemoved},
                      StreamCase{"shorter_than_the_look_ahead", [] { return Film(0, 23, 2); }}),
    [](const ::testing::TestParamInfo<StreamCase>& c) { return c.param.name; });

// A field order forced against the clip's: the phases that suit it, as the whole clip's
// search in that order finds them, and the report says both orders.
TEST(StreamingSearchTest, AForcedFieldOrderIsSearchedIn) {
  const std::vector<FrameMeasures> measures = testing::Measure(Cuts());
  SearchStart bottomFirst;
  bottomFirst.fieldOrderSwapped = false;
  ClipReport whole = MakeReport(measures, ChoosePhases(measures, bottomFirst));
  whole.choice.fieldOrderConfidence = ChoosePhases(measures).fieldOrderConfidence;
  whole.clipFieldOrderSwapped = true;
  const StreamingSearch search = Stream(measures, 60, false);
  EXPECT_TRUE(search.CompareWithWholeSearch().Same());
  EXPECT_EQ(ReportJson(search.Report()), ReportJson(whole));
}

// A still picture at the start tells no phase: the whole clip's search runs the cycle through
// it from the film after it, so that no break is needed. A look-ahead that ends inside the
// still cannot, and says so; one that reaches the film can.
TEST(StreamingSearchTest, ALookAheadShortOfTheEvidenceIsNamed) {
  Clip clip = testing::Still(7, 40);
  testing::Append(clip, Film(100, 40, 3));
  const std::vector<FrameMeasures> measures = testing::Measure(clip);

  const StreamAgreement shortSighted = Stream(measures, 10).CompareWithWholeSearch();
  EXPECT_FALSE(shortSighted.Same());
  EXPECT_EQ(shortSighted.firstDiffering, 0);
  EXPECT_TRUE(Stream(measures, 60).CompareWithWholeSearch().Same());
}

TEST(StreamingSearchTest, EmptyClip) {
  StreamingSearch search(50);
  search.Finish();
  EXPECT_EQ(search.Decided(), 0);
  EXPECT_TRUE(search.Report().choice.phases.empty());
  EXPECT_TRUE(search.CompareWithWholeSearch().Same());
}

}  // namespace
}  // namespace analysis
