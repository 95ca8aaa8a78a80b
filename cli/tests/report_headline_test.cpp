// The report's first line: what a user setting the phases by hand has to do, counted.
#include <gtest/gtest.h>

#include <vector>

#include "cli/cadence_finding.h"

namespace cli {
namespace {

TEST(ReportHeadline, CountsWhatThereIsToDo) {
  analysis::ClipReport none;
  none.frames = 1;
  EXPECT_EQ(ReportHeadline(none),
            "1 frame, bottom field first: the default phases hold, nothing to do in the editor");

  analysis::ClipReport r;
  r.frames = 38;
  r.choice.fieldOrderSwapped = true;
  // A break the cycle already gives needs no key and is nothing to do.
  r.breaks = {{0, 0, 3, {{0, analysis::EditorKey::kDelete}, {0, analysis::EditorKey::kDelete}}},
              {9, 4, 0, {}},
              {17, 0, 2, {{17, analysis::EditorKey::kInsert}}}};
  r.keys = {{0, analysis::EditorKey::kDelete},
            {0, analysis::EditorKey::kDelete},
            {17, analysis::EditorKey::kInsert}};
  r.dropMarks = {19};
  r.troubledWindows = {{20, 22, true, true, false}, {25, 27, false, false, true}};
  r.combed = {{30, analysis::CombReason::kOrphanField}};
  r.toInspect = {16, 17};
  EXPECT_EQ(ReportHeadline(r),
            "38 frames, top field first: 2 breaks to set (3 key presses), 1 frame to mark as the "
            "one to drop, 1 picture lost at 24 fps all the same, 1 picture written twice at 24 "
            "fps, 1 frame that still combs, 2 frames to look at");
}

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

}  // namespace
}  // namespace cli
