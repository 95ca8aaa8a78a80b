// The frames of the report that a contact sheet shows.
#include <gtest/gtest.h>

#include <vector>

#include "cli/cadence_finding.h"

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

}  // namespace
}  // namespace cli
