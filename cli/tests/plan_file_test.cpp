// Plan files: the text a user reads and edits, read back to the same plan, and every way a
// file can fail to be a plan for an edit, refused on one line that names its line.
#include "cli/plan_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/clip_report.h"
#include "cli/cli_error.h"
#include "cli/phase_options.h"
#include "cli/tests/row_name.h"

namespace cli {
namespace {

using ::testing::HasSubstr;

// A cut at frame 7 restarts the cycle; a stretch without cadence holds one phase.
Plan CutClip() {
  Plan plan;
  plan.frames = 16;
  plan.fieldOrderSwapped = true;
  plan.phases = {3, 4, 0, 1, 2, 3, 4, 1, 2, 3, 4, 0, 2, 2, 2, 3};
  plan.dropMarks = {2, 8, 9, 10, 15};
  return plan;
}

TEST(PlanFiles, SayEachBreakOnceAndReadBackAsTheSamePlan) {
  const std::string text = PlanText(CutClip());
  EXPECT_EQ(text,
            "velbrin-plan 1\n"
            "# made by velbrin-cli; a later run renders by it with --plan FILE\n"
            "frames 16\n"
            "field-order tff\n"
            "# phase F P: frame F has phase P, the frames after it follow the cycle\n"
            "phase 0 3\n"
            "phase 7 1\n"
            "phase 12 2\n"
            "phase 13 2\n"
            "phase 14 2\n"
            "drop-preferred 2,8-10,15\n");
  EXPECT_EQ(ParsePlan(text, "p", 16), CutClip());
  Plan bottom = CutClip();
  bottom.fieldOrderSwapped = false;
  bottom.dropMarks.clear();
  EXPECT_EQ(ParsePlan(PlanText(bottom), "p", 100), bottom);
}

// What a user may do to the text by hand: line ends of Windows, comments, marks in any order
// and twice, and phases left to run on to the end of the clip.
TEST(PlanFiles, TakeWhatAnEditorLeaves) {
  const Plan plan = ParsePlan(
      "velbrin-plan 1\r\n\r\n# mine\r\nfield-order bff\r\nframes 7\r\nphase 0 4\r\n"
      "drop-preferred 5,1,5\r\n",
      "p", 7);
  EXPECT_FALSE(plan.fieldOrderSwapped);
  EXPECT_EQ(plan.phases, (std::vector<uint8_t>{4, 0, 1, 2, 3, 4, 0}));
  EXPECT_EQ(plan.dropMarks, (std::vector<int32_t>{1, 5}));
}

// The JSON report's marks in --drop-preferred form read back as the marks.
TEST(PlanFiles, MarksAsTheOptionTakesThem) {
  for (const std::vector<int32_t>& marks :
       {std::vector<int32_t>{}, {0}, {4, 5}, {12, 17, 40, 41, 42, 43, 44, 45, 99}}) {
    const std::string text = analysis::FrameListText(marks);
    EXPECT_EQ(ParseFrameList(text), marks) << text;
  }
  EXPECT_EQ(analysis::FrameListText(std::vector<int32_t>{12, 17, 40, 41, 42, 43, 44, 45}),
            "12,17,40-45");
}

struct BadPlan {
  const char* name;
  const char* text;  // after the version line, unless it starts with '!'
  const char* message;
};

const BadPlan kBadPlans[] = {
    {"Empty", "!", "plan p line 0: not a velbrin-cli plan"},
    {"NoPlan", "!hello\n", "plan p line 1: not a velbrin-cli plan"},
    {"LaterVersion", "!velbrin-plan 2\n", "line 1: version '2' is not one this program reads"},
    {"NoFrames", "field-order tff\n", "no frame count"},
    {"NoFieldOrder", "frames 3\nphase 0 0\n", "no field order"},
    {"NoPhases", "frames 3\nfield-order tff\n", "no phases"},
    {"NoFrame", "frames 0\n", "line 2: a clip of 0 frames; an edit holds 1 to 100"},
    {"PastTheCapacity", "frames 101\n", "a clip of 101 frames; an edit holds 1 to 100"},
    {"FramesTwice", "frames 3\nframes 3\n", "line 3: a second frame count"},
    {"BadFrameCount", "frames 1e3\n", "line 2: bad frame count '1e3'"},
    {"BadFieldOrder", "field-order top-first\n", "bad field order 'top-first'"},
    {"FieldOrderTwice", "field-order tff\nfield-order bff\n", "a second field order"},
    {"PhaseBeforeFrames", "phase 0 0\n", "a phase before the frame count"},
    {"PhaseWithoutFrame", "frames 3\nphase 2\n", "expected phase FRAME PHASE"},
    {"FirstPhaseNotFrameZero", "frames 3\nphase 1 0\n", "the first phase is frame 0's"},
    {"PhasesBackwards", "frames 9\nphase 0 0\nphase 5 0\nphase 4 0\n",
     "line 5: frame 4 is not after"},
    {"PhaseTwice", "frames 9\nphase 0 0\nphase 0 1\n", "frame 0 is not after frame 0"},
    {"PhasePastTheClip", "frames 3\nphase 0 0\nphase 3 0\n", "frame 3 is not after"},
    {"PhaseAbove4", "frames 3\nphase 0 5\n", "phase 5 is not 0 to 4"},
    {"NegativePhase", "frames 3\nphase 0 -1\n", "bad phase '-1'"},
    {"MarksBeforeFrames", "drop-preferred 1\n", "drop marks before the frame count"},
    {"MarkPastTheClip", "frames 3\ndrop-preferred 1,3\n", "drop mark 3 is outside the clip"},
    {"BadMarks", "frames 3\ndrop-preferred 2-1\n", "bad frame range '2-1'"},
    {"MarksTwice", "frames 3\ndrop-preferred 1\ndrop-preferred 2\n", "a second list"},
    {"UnknownLine", "frames 3\nkeys 0:Home\n", "line 3: unknown line 'keys 0:Home'"},
    {"ControlBytes", "frames 3\n\x1b[2J\n", "unknown line '\\x1b[2J'"},
};

class BadPlans : public ::testing::TestWithParam<BadPlan> {};

TEST_P(BadPlans, AreRefusedNamingTheirLine) {
  const std::string given = GetParam().text;
  const std::string text = given[0] == '!' ? given.substr(1) : "velbrin-plan 1\n" + given;
  try {
    ParsePlan(text, "p", 100);
    FAIL() << "accepted";
  } catch (const CliError& e) {
    EXPECT_THAT(e.what(), HasSubstr(GetParam().message));
    EXPECT_THAT(e.what(), ::testing::StartsWith("plan p line "));
  }
}

INSTANTIATE_TEST_SUITE_P(PlanFiles, BadPlans, ::testing::ValuesIn(kBadPlans), test::RowName());

}  // namespace
}  // namespace cli
