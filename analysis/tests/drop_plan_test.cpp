// The drop plan on small tables of phases and facts: what it keeps, and the marks it asks of an
// editor user for that.
#include "analysis/drop_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace analysis {
namespace {

struct PlanCase {
  const char* name;
  const char* phases;
  // Per frame: 'c' combs, 'r' repeats the frame before, 'h' holds the film's picture again,
  // 'w' weaves the frame before's field into a whole picture.
  const char* facts;
  std::vector<int32_t> marks;
  int32_t lost;
  int32_t twice;
};

class DropPlanTest : public ::testing::TestWithParam<PlanCase> {};

TEST_P(DropPlanTest, KeepsThePicturesWithTheFewestMarks) {
  const PlanCase& c = GetParam();
  const std::string phases = c.phases, facts = c.facts;
  ASSERT_EQ(phases.size(), facts.size());
  std::vector<uint8_t> table;
  FrameFacts f;
  for (size_t i = 0; i < phases.size(); ++i) {
    table.push_back(static_cast<uint8_t>(phases[i] - '0'));
    f.combs.push_back(facts[i] == 'c');
    f.repeats.push_back(facts[i] == 'r' || facts[i] == 'h');
    f.held.push_back(facts[i] == 'h');
    f.wovenOn.push_back(facts[i] == 'w');
  }
  const SearchSettings settings;
  const DropPlan plan = DropPlanner(f, table, settings).Plan();
  int32_t lost = 0, twice = 0;
  for (const DropWindow& w : plan.windows) {
    lost += w.losesPicture ? 1 : 0;
    twice += w.repeatsKept;
  }
  EXPECT_EQ(plan.marks, c.marks);
  EXPECT_EQ(lost, c.lost);
  EXPECT_EQ(twice, c.twice);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, DropPlanTest,
    ::testing::Values(
        // The default drops leave out the frame of phase 4, whose picture the next frame shows.
        PlanCase{"CleanCadence", "01234012340", ".....r....r", {}, 0, 0},
        // Frame 4's picture is shown by no other frame; frames 1 and 2 show one picture, and
        // either may go.
        PlanCase{"AMarkKeepsAPicture", "01234012340", "..r.......r", {1}, 0, 0},
        // After a break, frame 10 weaves frame 9's field into a whole picture: frame 9 may go,
        // though frame 10 repeats no picture it shows.
        PlanCase{"AWeaveAfterABreakKeepsThePicture",
                 "01234012341234012340",
                 ".....r....w...r....r",
                 {},
                 0,
                 0},
        // Animation held by the film: shown again, no repeat, no mark.
        PlanCase{"HeldPicturesAreNoRepeats", "01234012340", "..h..r.h..r", {}, 0, 0},
        // Dropping the frame that combs keeps the repeat of frame 4, unless every window
        // after it drops its repeat in turn: three marks mend the frame, four do not.
        PlanCase{"AFlawIsMendedByThreeMarks", "01234012340", "..c..r....r", {2, 5, 10}, 0, 0},
        PlanCase{"AFlawIsNotMendedByFourMarks", "0123401234012340", "..c..r....r....r", {}, 0, 0},
        // Two pictures written twice in one window: one drop mends one of them, no mark the
        // other.
        PlanCase{"OneDropMendsOneRepeat", "0123401234012340", ".r..r.....r....r", {}, 0, 1},
        // A clip that ends on phase 4 has no frame after it to show its picture again. Frame 0,
        // woven with itself, mixes a picture from before the clip with the one frame 1 shows:
        // the drops move back one frame in every window, down to it.
        PlanCase{
            "AClipEndingOnPhase4KeepsItsLastPicture", "0123401234", ".....r....", {0, 5}, 0, 0}),
    [](const ::testing::TestParamInfo<PlanCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace analysis
