// The save the analysis plans for is the one the plug-in makes of the table velbrin-cli gives
// it: the clip's phases over the default pattern, which past the clip's end holds frame mod 5
// and not the last frame's cycle running on, unless the table ends with the clip.
#include "analysis/edit_save.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace analysis {
namespace {

struct SaveCase {
  const char* name;
  std::vector<uint8_t> phases;
  int32_t capacity;
  std::vector<int32_t> dropped;  // the frames of the clip the save leaves out, no marks
};

class EditSaveTest : public ::testing::TestWithParam<SaveCase> {};

TEST_P(EditSaveTest, LeavesOutWhatThePlugInLeavesOut) {
  const SaveCase& c = GetParam();
  const EditSave save(c.phases, c.capacity);
  std::vector<int32_t> dropped;
  for (int32_t f = 0; f < static_cast<int32_t>(c.phases.size()); ++f)
    if (!save.Kept(f, {})) dropped.push_back(f);
  EXPECT_EQ(dropped, c.dropped);
  for (int32_t first = 0; first < static_cast<int32_t>(c.phases.size()); first += 5) {
    const int32_t drop = save.DefaultDrop(first);
    EXPECT_GE(drop, first);
    EXPECT_LT(drop, first + 5);
    EXPECT_EQ(drop < static_cast<int32_t>(c.phases.size()),
              std::count(c.dropped.begin(), c.dropped.end(), drop) == 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Tables, EditSaveTest,
    ::testing::Values(
        // The cycle breaks at frame 5 and the clip ends at frame 8: frame 9 holds 4 in the
        // table, the window's peak, so nothing of frames 5-8 is left out.
        SaveCase{"DriftPastTheEnd", {0, 1, 2, 3, 4, 3, 0, 1, 2}, 1 << 20, {4}},
        // A table that ends with the clip runs the last cycle on: frame 9 gets 3, and the
        // first 3 of the window, frame 5, goes.
        SaveCase{"TableEndsWithTheClip", {0, 1, 2, 3, 4, 3, 0, 1, 2}, 9, {4, 5}},
        // One entry to spare: frame 9 is in the table, at its default 4.
        SaveCase{"OneEntryToSpare", {0, 1, 2, 3, 4, 3, 0, 1, 2}, 10, {4}},
        SaveCase{"DefaultPattern", {0, 1, 2, 3, 4, 0, 1}, 1 << 20, {4}},
        SaveCase{"ShiftedCycle", {3, 4, 0, 1, 2, 3, 4}, 1 << 20, {1, 6}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(EditSaveTest, AMarkMovesTheDrop) {
  const EditSave save(std::vector<uint8_t>{0, 1, 2, 3, 4, 0, 1, 2, 3, 4}, 1 << 20);
  const std::vector<bool> marks = {false, false, false, false, false, false, true};
  EXPECT_TRUE(save.Kept(4, marks) == false && save.Kept(9, marks));
  EXPECT_FALSE(save.Kept(6, marks));
}

}  // namespace
}  // namespace analysis
