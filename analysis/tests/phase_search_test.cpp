// The phases found for telecined clips, judged by what the plug-in would show with them:
// every frame that some phase can show whole must come out whole.
#include "analysis/phase_search.h"

#include <gtest/gtest.h>

#include <string>

#include "synthetic_telecine.h"

namespace analysis {
namespace {

using testing::Clip;

bool Whole(const std::array<int32_t, 2>& shown) { return shown[0] == shown[1]; }

// Frames that no phase can show whole: a picture with only one field in the clip.
bool CanBeWhole(const Clip& clip, int32_t frame, bool swapped) {
  return Whole(testing::Shown(clip, frame, 0, swapped)) ||
         Whole(testing::Shown(clip, frame, 2, swapped));
}

// Lists the frames that could be whole but are not with the chosen phases.
std::string Combed(const Clip& clip, const PhaseChoice& choice) {
  std::string combed;
  for (int32_t f = 0; f < static_cast<int32_t>(clip.frames.size()); ++f) {
    const int32_t phase = choice.phases[static_cast<size_t>(f)];
    if (CanBeWhole(clip, f, choice.fieldOrderSwapped) &&
        !Whole(testing::Shown(clip, f, phase, choice.fieldOrderSwapped)))
      combed.append(" ").append(std::to_string(f));
  }
  return combed;
}

struct CleanCase {
  int32_t skip;
  bool topFirst;
};

class CleanTelecineTest : public ::testing::TestWithParam<CleanCase> {};

// From every place in the cadence and in both field orders: the right field-order flag (a
// clip whose first field is the top one needs the flag, which puts the previous frame's
// field in the odd rows), no break, every frame whole.
TEST_P(CleanTelecineTest, EveryFrameWhole) {
  const Clip clip = testing::Telecine(0, 60, GetParam().skip, GetParam().topFirst);
  const PhaseChoice choice = ChoosePhases(testing::Measure(clip));
  EXPECT_EQ(choice.fieldOrderSwapped, GetParam().topFirst);
  EXPECT_GT(choice.fieldOrderConfidence, 0.3);
  EXPECT_TRUE(choice.breaks.empty()) << "first break at " << choice.breaks.front();
  EXPECT_EQ(Combed(clip, choice), "");
  EXPECT_TRUE(choice.runsWithoutCadence.empty());
}

INSTANTIATE_TEST_SUITE_P(EveryOffset, CleanTelecineTest,
                         ::testing::Values(CleanCase{0, true}, CleanCase{1, true},
                                           CleanCase{2, true}, CleanCase{3, true},
                                           CleanCase{4, true}, CleanCase{0, false},
                                           CleanCase{1, false}, CleanCase{2, false},
                                           CleanCase{3, false}, CleanCase{4, false}));

class CutTest : public ::testing::TestWithParam<int32_t> {};

// A cut made after the pulldown restarts the cadence anywhere: one break, at the cut or on
// the frame after an orphaned field, and every frame that can be whole is.
TEST_P(CutTest, OneBreakAtTheCut) {
  Clip clip = testing::Telecine(0, 37, 0, true);
  testing::Append(clip, testing::Telecine(1000, 40, GetParam(), true));
  const PhaseChoice choice = ChoosePhases(testing::Measure(clip));
  ASSERT_TRUE(choice.fieldOrderSwapped);
  EXPECT_EQ(Combed(clip, choice), "");
  ASSERT_LE(choice.breaks.size(), 1u);
  if (!choice.breaks.empty()) {
    EXPECT_GE(choice.breaks[0], 37);
    EXPECT_LE(choice.breaks[0], 38);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryOffset, CutTest, ::testing::Values(0, 1, 2, 3, 4));

// One frame whose measures say the opposite of the rest does not buy two breaks.
TEST(PhaseSearchTest, OneNoisyFrameKeepsTheRun) {
  const Clip clip = testing::Telecine(0, 50, 0, true);
  std::vector<FrameMeasures> measures = testing::Measure(clip);
  const PhaseChoice clean = ChoosePhases(measures);
  FrameMeasures& noisy = measures[23];
  std::swap(noisy.combAsIs, noisy.combWoven[1]);
  std::swap(noisy.evenChange, noisy.oddChange);
  const PhaseChoice choice = ChoosePhases(measures);
  EXPECT_EQ(choice.phases, clean.phases);
  EXPECT_TRUE(choice.breaks.empty());
}

// Measured on a slow zoom at 320x240 (bottom field first) where a frame was taken out after
// the pulldown: neighbouring pictures differ so little that a weave of two combs only a
// fifth more than a whole picture, and the frame taken out took away the repeat that would
// have placed the break. Frame 10 is woven, 11 to 13 are whole as they stand (11 has no
// repeated field), 14 is woven again.
TEST(PhaseSearchTest, ABreakOnASlowZoomLandsWhereTheCombingSays) {
  struct Row {
    double asIs, woven, wovenSwapped, even, odd;
  };
  const Row rows[] = {
      {1.09, 0.83, 1.09, 0.82, 0.00}, {1.00, 0.84, 1.41, 1.99, 0.83},
      {0.86, 0.86, 1.00, 0.00, 2.03}, {0.86, 1.02, 1.02, 1.82, 1.84},
      {0.87, 0.90, 0.91, 1.43, 1.44}, {1.09, 0.87, 1.09, 1.72, 0.00},
      {1.05, 0.88, 1.52, 1.65, 1.72}, {0.90, 0.90, 1.05, 0.00, 1.61},
      {0.89, 1.05, 1.04, 1.78, 1.87}, {0.94, 1.05, 1.06, 1.91, 1.92},
      {1.07, 0.94, 1.07, 1.70, 0.00}, {0.94, 1.12, 1.52, 1.85, 3.05},
      {0.94, 1.10, 1.10, 1.94, 1.89}, {0.96, 1.13, 1.11, 2.06, 2.03},
      {1.11, 0.96, 1.11, 1.66, 0.00}, {1.12, 0.94, 1.56, 2.14, 1.69},
      {1.00, 1.00, 1.12, 0.00, 2.19}, {1.00, 1.15, 1.14, 1.92, 1.86},
  };
  std::vector<FrameMeasures> measures;
  for (const Row& r : rows) {
    FrameMeasures m;
    m.combAsIs = r.asIs;
    m.combWoven[0] = r.woven;
    m.combWoven[1] = r.wovenSwapped;
    m.evenChange = r.even;
    m.oddChange = r.odd;
    measures.push_back(m);
  }
  const PhaseChoice choice = ChoosePhases(measures);
  ASSERT_FALSE(choice.fieldOrderSwapped);
  std::string woven;
  for (size_t f = 0; f < measures.size(); ++f) woven += choice.phases[f] < 2 ? 'W' : '-';
  EXPECT_EQ(woven, "WW---WW---W---WW--");
}

// Stretches with no cadence are named as such, and everything is whole: the film around
// them, and the video too, whose frames are passed through by breaking the cycle.
TEST(PhaseSearchTest, VideoAndStillStretchesAreNamed) {
  Clip clip = testing::Telecine(0, 30, 0, true);
  testing::Append(clip, testing::Video(500, 20));
  testing::Append(clip, testing::Telecine(1000, 30, 2, true));
  testing::Append(clip, testing::Still(2000, 15));
  testing::Append(clip, testing::Telecine(3000, 30, 4, true));
  const PhaseChoice choice = ChoosePhases(testing::Measure(clip));
  EXPECT_EQ(Combed(clip, choice), "");
  ASSERT_EQ(choice.runsWithoutCadence.size(), 2u);
  const FrameRun& video = choice.runsWithoutCadence[0];
  EXPECT_EQ(video.kind, FrameKind::kVideo);
  EXPECT_NEAR(video.first, 30, 3);
  EXPECT_NEAR(video.first + video.count, 50, 3);
  const FrameRun& still = choice.runsWithoutCadence[1];
  EXPECT_EQ(still.kind, FrameKind::kStill);
  EXPECT_NEAR(still.first, 80, 3);
  EXPECT_NEAR(still.first + still.count, 95, 3);
}

// A field repeated byte for byte outweighs combing that says otherwise (motion that the
// combing measure misreads); a field only nearly repeated, as a lossy encoding leaves one,
// does not.
TEST(PhaseSearchTest, AnExactRepeatOutweighsCombing) {
  FrameMeasures m;
  m.combAsIs = 0.3;  // as it stands, the frame looks whole
  m.combWoven[0] = 3.0;
  m.evenChange = 5;
  m.evenMoved = 0.05;
  // With the flag clear, phase 0 takes the odd field from the frame itself: the repeat.
  m.oddChange = 0;
  EXPECT_LT(PhaseCost(m, false, 0, {}), PhaseCost(m, false, 3, {}));
  m.oddChange = 0.01;
  EXPECT_GT(PhaseCost(m, false, 0, {}), PhaseCost(m, false, 3, {}));
}

// Through a lossy encoding, slow film (a zoom) and video both stir every sample of both
// fields alike, with no repeat to see; what tells video is that its weaves comb plainly more
// than its frames as they stand. Measured on such a zoom at 720x480 and on 30 fps video.
TEST(PhaseSearchTest, OnlyAWeaveThatCombsMakesAStretchVideo) {
  for (const double woven : {0.55, 2.0}) {
    FrameMeasures m;
    m.combAsIs = 0.35;
    m.combWoven[0] = m.combWoven[1] = woven;
    m.evenChange = m.oddChange = 1.2;
    m.evenMoved = m.oddMoved = 0.04;
    const PhaseChoice choice = ChoosePhases(std::vector<FrameMeasures>(30, m));
    EXPECT_EQ(choice.runsWithoutCadence.size(), woven > 1 ? 1u : 0u) << woven;
  }
}

// Video whose measures look a little like film's, as measured on 720x480 clips ffmpeg made:
// a thin shape moving a row a frame lands on even rows in one picture and odd rows in the next,
// so one field changes less than the other in every frame, by turns (the look of a repeat, but
// in every frame, where pulldown leaves two in five); 60i of a smooth picture moves no sample
// far, yet its weave with the frame before spans three fields and combs plainly more than the
// frame as it stands. Both are passed through, no frame woven.
TEST(PhaseSearchTest, VideoThatLooksLikeFilmIsPassedThrough) {
  struct Case {
    const char* name;
    FrameMeasures odd;  // every other frame; the frames between have their fields' roles swapped
  };
  const Case cases[] = {
      {"thin shape, 30p",
       {.combAsIs = 0.001,
        .combWoven = {0.021, 0.021},
        .evenChange = 0.027,
        .oddChange = 0.040,
        .evenMoved = 0.00021,
        .oddMoved = 0.00031}},
      {"smooth picture, 60i",
       {.combAsIs = 0.57, .combWoven = {1.93, 0.58}, .evenChange = 1.38, .oddChange = 1.35}},
  };
  for (const Case& c : cases) {
    std::vector<FrameMeasures> measures(60, c.odd);
    for (size_t f = 0; f < measures.size(); f += 2) {
      std::swap(measures[f].evenChange, measures[f].oddChange);
      std::swap(measures[f].evenMoved, measures[f].oddMoved);
    }
    const PhaseChoice choice = ChoosePhases(measures);
    std::string woven;
    for (size_t f = 1; f < choice.phases.size(); ++f)
      if (choice.phases[f] < 2) woven.append(" ").append(std::to_string(f));
    EXPECT_EQ(woven, "") << c.name;
    ASSERT_EQ(choice.runsWithoutCadence.size(), 1u) << c.name;
    EXPECT_EQ(choice.runsWithoutCadence[0].kind, FrameKind::kVideo) << c.name;
  }
}

struct SceneCase {
  const char* name;
  testing::Scene scene;
  bool topFirst;
  bool videoToo;  // video of lines that creep a row a frame weaves without combing: left out
};

class SceneTest : public ::testing::TestWithParam<SceneCase> {};

// Pictures the mean measures barely see: film whose combing shows nowhere (a small block on
// a flat ground, whose mean change is below noise; lines creeping down a row a picture,
// which no weave makes comb) still has its repeated fields, and comes out whole; video of
// the small block is passed through, no frame woven, and named.
TEST_P(SceneTest, FilmWholeAndVideoPassedThrough) {
  const auto [name, scene, topFirst, videoToo] = GetParam();
  const Clip film = testing::Telecine(0, 63, 2, topFirst, 192, 128, scene);
  const PhaseChoice choice = ChoosePhases(testing::Measure(film));
  EXPECT_EQ(choice.fieldOrderSwapped, topFirst);
  EXPECT_EQ(Combed(film, choice), "");
  EXPECT_TRUE(choice.runsWithoutCadence.empty());
  if (!videoToo) return;

  const Clip video = testing::Video(0, 41, 192, 128, scene);
  const PhaseChoice passed = ChoosePhases(testing::Measure(video));
  std::string woven;
  for (size_t f = 1; f < passed.phases.size(); ++f)
    if (passed.phases[f] < 2) woven.append(" ").append(std::to_string(f));
  EXPECT_EQ(woven, "");
  ASSERT_EQ(passed.runsWithoutCadence.size(), 1u);
  EXPECT_EQ(passed.runsWithoutCadence[0].kind, FrameKind::kVideo);
  EXPECT_EQ(passed.runsWithoutCadence[0].first, 1);
  EXPECT_EQ(passed.runsWithoutCadence[0].count, 40);
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, SceneTest,
    ::testing::Values(SceneCase{"small_object_tff", testing::Scene::kSmallObject, true, true},
                      SceneCase{"small_object_bff", testing::Scene::kSmallObject, false, true},
                      SceneCase{"row_creep_tff", testing::Scene::kRowCreep, true, false},
                      SceneCase{"row_creep_bff", testing::Scene::kRowCreep, false, false}),
    [](const ::testing::TestParamInfo<SceneCase>& c) { return c.param.name; });

// Nothing moves: both field orders explain the clip equally, and nothing is a close call
// that matters, since every phase shows the same picture.
TEST(PhaseSearchTest, StillClipHasNoFieldOrder) {
  const PhaseChoice choice = ChoosePhases(testing::Measure(testing::Still(7, 30)));
  EXPECT_LT(choice.fieldOrderConfidence, 0.05);
  EXPECT_TRUE(choice.breaks.empty());
}

TEST(PhaseSearchTest, EmptyClip) {
  const PhaseChoice choice = ChoosePhases({});
  EXPECT_TRUE(choice.phases.empty());
}

}  // namespace
}  // namespace analysis
