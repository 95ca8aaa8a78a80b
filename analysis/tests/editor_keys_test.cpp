// The keys found for a phase sequence, pressed in the editor's order on a table opened with
// the default pattern, must leave exactly that sequence in the table.
#include "analysis/editor_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cadence/phase_commands.h"
#include "cadence/phase_table.h"

namespace analysis {
namespace {

struct KeysCase {
  const char* name;
  std::vector<uint8_t> phases;
  size_t presses;
};

// Runs of the cycle with breaks: from 0 to 2 presses a break.
std::vector<uint8_t> Runs(std::vector<std::pair<int32_t, int32_t>> startsAndPhases, int32_t n) {
  std::vector<uint8_t> phases(static_cast<size_t>(n));
  for (size_t i = 0; i < startsAndPhases.size(); ++i) {
    const auto [start, phase] = startsAndPhases[i];
    for (int32_t f = start; f < n; ++f)
      phases[static_cast<size_t>(f)] = static_cast<uint8_t>((phase + f - start) % 5);
  }
  return phases;
}

class KeysTest : public ::testing::TestWithParam<KeysCase> {};

TEST_P(KeysTest, ReplayGivesThePhases) {
  const KeysCase& c = GetParam();
  constexpr int32_t kCapacity = 64;
  cadence::PhaseTable phases;
  phases.Allocate(kCapacity);
  phases.Reset();
  const std::vector<KeyPress> keys = KeysForPhases(c.phases);
  for (const KeyPress& k : keys)
    cadence::ShiftPhasesFrom(phases, k.frame, k.key == EditorKey::kInsert ? 1 : 4, false);
  const std::vector<uint8_t> table(phases.Entries(), phases.Entries() + c.phases.size());
  phases.Release();
  EXPECT_EQ(table, c.phases);
  EXPECT_EQ(keys.size(), c.presses);
  for (size_t i = 1; i < keys.size(); ++i) EXPECT_LE(keys[i - 1].frame, keys[i].frame);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, KeysTest,
    ::testing::Values(KeysCase{"Default", Runs({{0, 0}}, 40), 0},
                      KeysCase{"ShiftedFromStart", Runs({{0, 3}}, 40), 2},
                      KeysCase{"OneForward", Runs({{0, 1}}, 40), 1},
                      KeysCase{"BreakAtCut", Runs({{0, 0}, {17, 0}}, 40), 2},
                      KeysCase{"BreaksEveryWay",
                               Runs({{0, 2}, {9, 4}, {10, 1}, {31, 1}, {33, 0}}, 50), 8},
                      KeysCase{"Empty", {}, 0}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace analysis
