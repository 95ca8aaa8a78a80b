// The user's corrections of the cadence: restart, shift forward and back, with and without
// the frames before the current one, and the reset of the whole table.
#include "cadence/phase_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "cadence/phase_table.h"
#include "cadence_fixture.h"
#include "command_steps.h"

namespace cadence {
namespace {

using test::DefaultPattern;
using test::Entries;
using test::Key;
using test::LoadTable;
using test::Step;
using test::TableEntries;
using ::testing::ElementsAreArray;

// One editing scenario: `before` is loaded into the fixture's table, `steps` run in order, and
// `after` is the whole table expected afterwards, so a row also fails if an entry changes that
// should not have.
struct CommandCase {
  const char* name;
  Entries before;
  std::vector<Step> steps;
  Entries after;
};

// Reads 0 1 2 3 4 0 1 2 3 4 0 1, each entry being its frame mod 5.
const Entries kDefault12 = DefaultPattern(12);
// The default table after Insert at frame 3: entries 3 onward each step on by one mod 5, so entry
// 3 goes from 3 to 4 and entry 5 from 0 to 1, while entries 0 to 2 keep 0 1 2.
const Entries kInsertedAt3 = {0, 1, 2, 4, 0, 1, 2, 3, 4, 0, 1, 2};
// The default table except that entry 9 holds 7, a byte outside 0..4 such as a restored block can
// bring; shifts reduce it mod 5, so Insert turns it into (7 + 1) mod 5 = 3 and Delete into (7 - 1)
// mod 5 = 1.
const Entries kSevenAt9 = {0, 1, 2, 3, 4, 0, 1, 2, 3, 7, 0, 1};

// Gives `times` copies of one step, for rows that repeat a command; FiveInserts relies on five
// shifts of one each making a full turn of the cycle of 5 and leaving the table as it was.
std::vector<Step> Repeat(Step step, int times) {
  return std::vector<Step>(static_cast<size_t>(times), step);
}

// Without Ctrl a command touches entries from the current frame on; with Ctrl it rewrites every
// entry so that the current frame's phase moves as asked. For example, CtrlHome at 7 makes entry 7
// phase 0, so entry 0 becomes (0 - 7) mod 5 = 3.
const CommandCase kCommandCases[] = {
    // Each command at frame 7 of the default table of 12.
    {"HomeAt7", kDefault12, {{Key::kHome, 7, false}}, {0, 1, 2, 3, 4, 0, 1, 0, 1, 2, 3, 4}},
    {"CtrlHomeAt7", kDefault12, {{Key::kHome, 7, true}}, {3, 4, 0, 1, 2, 3, 4, 0, 1, 2, 3, 4}},
    {"InsertAt7", kDefault12, {{Key::kInsert, 7, false}}, {0, 1, 2, 3, 4, 0, 1, 3, 4, 0, 1, 2}},
    {"CtrlInsertAt7", kDefault12, {{Key::kInsert, 7, true}}, {1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 1, 2}},
    {"DeleteAt7", kDefault12, {{Key::kDelete, 7, false}}, {0, 1, 2, 3, 4, 0, 1, 1, 2, 3, 4, 0}},
    {"CtrlDeleteAt7", kDefault12, {{Key::kDelete, 7, true}}, {4, 0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0}},
    // Restarting overwrites, shifting accumulates.
    {"InsertAt3", kDefault12, {{Key::kInsert, 3, false}}, kInsertedAt3},
    {"HomeAt7AfterInsert",
     kInsertedAt3,
     {{Key::kHome, 7, false}},
     {0, 1, 2, 4, 0, 1, 2, 0, 1, 2, 3, 4}},
    {"CtrlHomeAt7AfterInsert",
     kInsertedAt3,
     {{Key::kHome, 7, true}},
     {3, 4, 0, 1, 2, 3, 4, 0, 1, 2, 3, 4}},
    {"ResetAfterInsert", kInsertedAt3, {{Key::kResetAll, 0, false}}, kDefault12},
    // Frame 0 has nothing before it: Ctrl changes nothing.
    {"HomeAt0", kInsertedAt3, {{Key::kHome, 0, false}}, kDefault12},
    {"CtrlHomeAt0", kInsertedAt3, {{Key::kHome, 0, true}}, kDefault12},
    {"InsertAt0", kDefault12, {{Key::kInsert, 0, false}}, {1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 1, 2}},
    {"CtrlDeleteAt0", kDefault12, {{Key::kDelete, 0, true}}, {4, 0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0}},
    {"CtrlHomeAt10", kInsertedAt3, {{Key::kHome, 10, true}}, kDefault12},
    // The last entry alone.
    {"HomeAtLast", kDefault12, {{Key::kHome, 11, false}}, {0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 0}},
    {"InsertAtLast", kDefault12, {{Key::kInsert, 11, false}}, {0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 2}},
    // At the capacity only Ctrl reaches the table, then all of it.
    {"HomeAtCapacity", kInsertedAt3, {{Key::kHome, 12, false}}, kInsertedAt3},
    {"InsertAtCapacity", kInsertedAt3, {{Key::kInsert, 12, false}}, kInsertedAt3},
    {"CtrlHomeAtCapacity",
     kDefault12,
     {{Key::kHome, 12, true}},
     {3, 4, 0, 1, 2, 3, 4, 0, 1, 2, 3, 4}},
    {"CtrlInsertAtCapacity",
     kDefault12,
     {{Key::kInsert, 12, true}},
     {1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 1, 2}},
    {"CtrlDeleteAtCapacity",
     kDefault12,
     {{Key::kDelete, 12, true}},
     {4, 0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0}},
    // A restored 7 comes back into the cycle.
    {"InsertOverSeven",
     kSevenAt9,
     {{Key::kInsert, 7, false}},
     {0, 1, 2, 3, 4, 0, 1, 3, 4, 3, 1, 2}},
    {"DeleteOverSeven",
     kSevenAt9,
     {{Key::kDelete, 7, false}},
     {0, 1, 2, 3, 4, 0, 1, 1, 2, 1, 4, 0}},
    {"HomeOverSeven", kSevenAt9, {{Key::kHome, 7, false}}, {0, 1, 2, 3, 4, 0, 1, 0, 1, 2, 3, 4}},
    // Shifts undo each other.
    {"FiveInserts", kInsertedAt3, Repeat({Key::kInsert, 4, false}, 5), kInsertedAt3},
    {"FiveCtrlDeletes", kInsertedAt3, Repeat({Key::kDelete, 4, true}, 5), kInsertedAt3},
    {"InsertThenDelete",
     kInsertedAt3,
     {{Key::kInsert, 6, false}, {Key::kDelete, 6, false}},
     kInsertedAt3},
    {"CtrlInsertThenCtrlDelete",
     kInsertedAt3,
     {{Key::kInsert, 6, true}, {Key::kDelete, 6, true}},
     kInsertedAt3},
};

class CommandTest : public test::CadenceTestWithParam<CommandCase> {};

TEST_P(CommandTest, RewritesTable) {
  const CommandCase& c = GetParam();
  LoadTable(table, c.before);
  // Steps run in order, each on the table the previous one left, which is what InsertThenDelete
  // and the repeated rows depend on.
  test::RunAll(table, c.steps);
  EXPECT_THAT(TableEntries(table), ElementsAreArray(c.after));
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandTest, ::testing::ValuesIn(kCommandCases), test::RowName());

class PhaseCommandsTest : public test::CadenceTest {};

// With capacity 0, every key, with and without Ctrl, at frames 0, 1 and 7 must be taken without
// failing; the checks after the loops show that no command gave the table storage.
TEST_F(PhaseCommandsTest, EmptyTableTakesEveryCommand) {
  table.Allocate(0);
  for (const Key key : {Key::kHome, Key::kInsert, Key::kDelete, Key::kResetAll})
    for (const bool ctrl : {false, true})
      for (const int32_t frame : {0, 1, 7}) test::Run(table, {key, frame, ctrl});
  EXPECT_EQ(table.Capacity(), 0);
  EXPECT_EQ(table.Entries(), nullptr);
}

}  // namespace
}  // namespace cadence
