// The shifts found for a phase sequence, run as the editing command on a table opened with the
// default pattern, leave exactly that sequence in the table, with at most two steps a frame.
#include "cadence/phase_shifts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cadence/phase_commands.h"
#include "cadence/phase_table.h"

namespace cadence {
namespace {

struct ShiftsCase {
  const char* name;
  std::vector<uint8_t> phases;
  size_t steps;
};

// Runs of the cycle with breaks: from 0 to 2 steps a break.
std::vector<uint8_t> Runs(std::vector<std::pair<int32_t, int32_t>> startsAndPhases, int32_t n) {
  std::vector<uint8_t> phases(static_cast<size_t>(n));
  for (size_t i = 0; i < startsAndPhases.size(); ++i) {
    const auto [start, phase] = startsAndPhases[i];
    for (int32_t f = start; f < n; ++f)
      phases[static_cast<size_t>(f)] = static_cast<uint8_t>((phase + f - start) % 5);
  }
  return phases;
}

class ShiftsTest : public ::testing::TestWithParam<ShiftsCase> {};

TEST_P(ShiftsTest, RunningThemGivesThePhases) {
  const ShiftsCase& c = GetParam();
  PhaseTable table;
  table.Allocate(64);
  table.Reset();
  size_t steps = 0;
  int32_t lastFrame = 0;
  ShiftsForPhases(c.phases, [&](int32_t frame, int32_t step) {
    EXPECT_TRUE(step == kStepForward || step == kStepBack) << step;
    EXPECT_LE(lastFrame, frame);
    lastFrame = frame;
    ShiftPhasesFrom(table, frame, step, false);
    ++steps;
  });
  const std::vector<uint8_t> entries(table.Entries(), table.Entries() + c.phases.size());
  table.Release();
  EXPECT_EQ(entries, c.phases);
  EXPECT_EQ(steps, c.steps);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, ShiftsTest,
    ::testing::Values(ShiftsCase{"Default", Runs({{0, 0}}, 40), 0},
                      ShiftsCase{"ShiftedFromStart", Runs({{0, 3}}, 40), 2},
                      ShiftsCase{"OneForward", Runs({{0, 1}}, 40), 1},
                      ShiftsCase{"BreakAtCut", Runs({{0, 0}, {17, 0}}, 40), 2},
                      ShiftsCase{"BreaksEveryWay",
                                 Runs({{0, 2}, {9, 4}, {10, 1}, {31, 1}, {33, 0}}, 50), 8},
                      ShiftsCase{"Empty", {}, 0}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace cadence
