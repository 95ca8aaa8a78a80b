// Inputs the host never sends but a mistake elsewhere could: negative and extreme frame
// numbers, no table at all, blocks and counts longer than the table, negative widths. Each
// gets a defined answer without touching memory outside the table or overflowing; the
// sanitizer build turns any slip into a failure.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "cadence/frame_reconstruction.h"
#include "cadence/phase_table.h"
#include "cadence/save_selection.h"
#include "cadence_fixture.h"
#include "command_steps.h"
#include "recording_marks.h"
#include "source_pictures.h"

namespace cadence {
namespace {

using test::DefaultPattern;
using test::Entries;
using test::Key;
using test::LoadTable;
using test::TableEntries;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// Before frame 0 its cycle runs backwards; with no table every frame has frame mod 5.
struct PhaseAtCase {
  const char* name;
  int32_t capacity;  // taken when `table` is empty
  Entries table;
  int32_t frame;
  int32_t phase;
};

const PhaseAtCase kPhaseAtCases[] = {
    {"DefaultMinus1", 0, DefaultPattern(12), -1, 4},
    {"DefaultMinus3", 0, DefaultPattern(12), -3, 2},
    {"DefaultMinus5", 0, DefaultPattern(12), -5, 0},
    {"DefaultMinus6", 0, DefaultPattern(12), -6, 4},
    {"DefaultLowest", 0, DefaultPattern(12), kMin, 2},
    {"DefaultLowestPlus1", 0, DefaultPattern(12), kMin + 1, 3},
    {"DefaultHighest", 0, DefaultPattern(12), kMax, 2},
    {"FirstEntrySevenMinus1", 0, {7, 1, 2}, -1, 1},
    {"FirstEntrySevenLowest", 0, {7, 1, 2}, kMin, 4},
    {"FreshTableMinus1", 0, Entries(12, 0), -1, 4},
    {"OneEntryHighest", 0, {3}, kMax, 0},
    {"NoStorage0", 0, {}, 0, 0},
    {"NoStorage7", 0, {}, 7, 2},
    {"NoStorageMinus1", 0, {}, -1, 4},
    {"NoStorageLowest", 0, {}, kMin, 2},
    {"NoStorageHighest", 0, {}, kMax, 2},
    {"NegativeCapacity13", -5, {}, 13, 3},
    {"NegativeCapacityMinus2", -5, {}, -2, 3},
};

class OutOfRangePhaseAtTest : public test::CadenceTestWithParam<PhaseAtCase> {};

TEST_P(OutOfRangePhaseAtTest, ContinuesCycle) {
  const PhaseAtCase& c = GetParam();
  if (c.table.empty())
    table.Allocate(c.capacity);
  else
    LoadTable(table, c.table);
  EXPECT_EQ(table.PhaseAt(c.frame), c.phase);
}

INSTANTIATE_TEST_SUITE_P(Cases, OutOfRangePhaseAtTest, ::testing::ValuesIn(kPhaseAtCases),
                         test::RowName());

class OutOfRangeTest : public test::CadenceTest {};

TEST_F(OutOfRangeTest, NoStorageWhenCapacityNotPositive) {
  for (const int32_t capacity : {0, -5, kMin}) {
    SCOPED_TRACE(capacity);
    table.Allocate(capacity);
    EXPECT_EQ(table.Capacity(), 0);
    EXPECT_EQ(table.Entries(), nullptr);
    table.Reset();
    uint8_t block[3] = {1, 2, 3};
    table.Restore(block, 3);
    EXPECT_EQ(table.Store(3, block), 0);
    EXPECT_THAT(block, ElementsAre(1, 2, 3));
  }
}

// The first storage goes back; the leak checker of the sanitizer build would report it.
TEST_F(OutOfRangeTest, SecondAllocateGivesFirstStorageBack) {
  table.Allocate(100);
  table.Reset();
  table.Allocate(50);
  EXPECT_EQ(table.Capacity(), 50);
  EXPECT_THAT(TableEntries(table), Each(0));
  table.Allocate(0);
  EXPECT_EQ(table.Entries(), nullptr);
}

// The table is exactly `capacity` heap bytes, so a write past it is a heap overflow.
TEST_F(OutOfRangeTest, RestoreDropsBytesPastTable) {
  LoadTable(table, DefaultPattern(4));
  const std::vector<uint8_t> block(8, 9);
  table.Restore(block.data(), static_cast<uint32_t>(block.size()));
  EXPECT_THAT(TableEntries(table), ElementsAre(9, 9, 9, 9));

  LoadTable(table, DefaultPattern(4));
  table.Restore(block.data(), std::numeric_limits<uint32_t>::max());
  EXPECT_THAT(TableEntries(table), ElementsAre(9, 9, 9, 9));
}

TEST_F(OutOfRangeTest, NullBlockRestoresNothing) {
  LoadTable(table, DefaultPattern(5));
  table.Restore(nullptr, 5);
  EXPECT_THAT(TableEntries(table), ElementsAreArray(DefaultPattern(5)));
}

TEST_F(OutOfRangeTest, StoreNeverLongerThanTable) {
  LoadTable(table, DefaultPattern(4));
  const struct {
    int32_t count;
    int32_t length;
  } rows[] = {{10, 4}, {kMax, 4}, {-1, 0}, {kMin, 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.count);
    std::vector<uint8_t> buffer(12, 0xEE);
    EXPECT_EQ(table.Store(row.count, buffer.data()), row.length);
    Entries expected = DefaultPattern(row.length);
    expected.resize(buffer.size(), 0xEE);
    EXPECT_THAT(buffer, ElementsAreArray(expected));
  }
}

// A current frame before the table counts as lying before all of it, one past the end as
// lying after it: only the table's own entries change, each once.
struct CommandCase {
  const char* name;
  test::Step step;
  Entries after;
};

const Entries kDefault12 = DefaultPattern(12);
const Entries kShiftedForward = {1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 1, 2};
const Entries kShiftedBack = {4, 0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0};
const Entries kFromMinus3 = {3, 4, 0, 1, 2, 3, 4, 0, 1, 2, 3, 4};

const CommandCase kCommandCases[] = {
    {"HomeAtMinus3", {Key::kHome, -3, false}, kFromMinus3},
    {"CtrlHomeAtMinus3", {Key::kHome, -3, true}, kFromMinus3},
    {"InsertAtMinus3", {Key::kInsert, -3, false}, kShiftedForward},
    {"CtrlDeleteAtMinus3", {Key::kDelete, -3, true}, kShiftedBack},
    {"HomeAt21", {Key::kHome, 21, false}, kDefault12},
    {"DeleteAt21", {Key::kDelete, 21, false}, kDefault12},
    {"CtrlHomeAt21", {Key::kHome, 21, true}, {4, 0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0}},
    {"CtrlInsertAt21", {Key::kInsert, 21, true}, kShiftedForward},
    {"HomeAtLowest", {Key::kHome, kMin, false}, kFromMinus3},
    {"CtrlDeleteAtLowest", {Key::kDelete, kMin, true}, kShiftedBack},
    {"HomeAtHighest", {Key::kHome, kMax, false}, kDefault12},
    {"CtrlHomeAtHighest", {Key::kHome, kMax, true}, kFromMinus3},
    {"CtrlInsertAtHighest", {Key::kInsert, kMax, true}, kShiftedForward},
};

class OutOfRangeCommandTest : public test::CadenceTestWithParam<CommandCase> {};

TEST_P(OutOfRangeCommandTest, RewritesOnlyTable) {
  LoadTable(table, kDefault12);
  test::Run(table, GetParam().step);
  EXPECT_THAT(TableEntries(table), ElementsAreArray(GetParam().after));
}

INSTANTIATE_TEST_SUITE_P(Cases, OutOfRangeCommandTest, ::testing::ValuesIn(kCommandCases),
                         test::RowName());

// No row bytes for a width below 1 and no rows for a height below 1, but the pictures are
// fetched all the same.
TEST_F(OutOfRangeTest, NoPictureSizeCopiesNothing) {
  using test::Layout;
  using Request = test::RecordingSources::Request;
  const Layout layouts[] = {{"", -1, 3, 2}, {"", kMin, 2, 2}, {"", 2, -3, 2}, {"", 2, kMin, 2}};
  LoadTable(table, {0, 1, 2, 3, 4});
  for (const Layout& layout : layouts) {
    for (const int32_t frame : {1, 2}) {
      SCOPED_TRACE(::testing::Message()
                   << layout.width << "x" << layout.height << " frame " << frame);
      test::RecordingSources sources;
      sources.Add(frame - 1, test::MakePicture(layout, 0x10));
      sources.Add(frame, test::MakePicture(layout, 0x60));
      test::Picture out = test::BlankOutput(layout);
      ReconstructFrame(table, test::ImageOf(out, layout), frame, false, sources);
      EXPECT_THAT(out, Each(test::kCanary));
      if (frame == 1)
        EXPECT_THAT(sources.requests, ElementsAre(Request{1, -1}, Request{1, 0}));
      else
        EXPECT_THAT(sources.requests, ElementsAre(Request{2, 0}));
    }
  }
}

// A source the host cannot give is never read: a missing current picture leaves the output
// as it was, a missing previous one turns a woven frame into the current picture.
TEST_F(OutOfRangeTest, MissingSourcePictureIsNeverRead) {
  const test::Layout layout = {"", 3, 5, 4};
  LoadTable(table, {0, 1, 2, 3, 4});
  const test::Picture current = test::MakePicture(layout, 0x60);
  for (const bool swapped : {false, true}) {
    for (const int32_t frame : {1, 2}) {
      SCOPED_TRACE(::testing::Message() << "frame " << frame << " swapped " << swapped);
      test::RecordingSources noCurrent;
      noCurrent.Add(frame - 1, test::MakePicture(layout, 0x10));
      test::Picture out = test::BlankOutput(layout);
      ReconstructFrame(table, test::ImageOf(out, layout), frame, swapped, noCurrent);
      EXPECT_THAT(out, Each(test::kCanary));

      test::RecordingSources noPrevious;
      noPrevious.Add(frame, current);
      ReconstructFrame(table, test::ImageOf(out, layout), frame, swapped, noPrevious);
      EXPECT_EQ(out, test::ExpectedOutput(
                         layout, [&](int32_t) -> const test::Picture& { return current; }));
    }
  }
}

// Groups at the ends of the frame range wrap instead of overflowing.
struct DecisionCase {
  const char* name;
  int32_t saveIndex;
  int32_t frame;
  int32_t targetRate;
  bool kept;
  std::vector<int32_t> queries;
};

const DecisionCase kDecisionCases[] = {
    {"LowestFrameAt24", 0, kMin, 24, true, {kMin, kMin + 1, kMin + 2, kMin + 3, kMin + 4}},
    {"LowestFrameAt12", 0, kMin, 12, true, {kMin + 3, kMin}},
    {"LowestFrameLaterPosition", 2, kMin, 24, true, {kMin, kMin + 1, kMin + 2, kMin + 3, kMin + 4}},
    {"HighestFrameAt24", 0, kMax, 24, true, {kMax, kMin, kMin + 1, kMin + 2, kMin + 3}},
    {"HighestFrameLastPosition", 4, kMax, 24, true, {kMax - 4, kMax - 3, kMax - 2, kMax - 1, kMax}},
    {"LowestSaveIndexAt24", kMin, 100, 24, true, {98, 99, 100, 101, 102}},
    {"LowestSaveIndexAt10", kMin, 100, 10, true, {}},
    {"HighestSaveIndexAt10", kMax, 100, 10, true, {}},
    {"HighestRate", 4, 100, kMax / 5, true, {}},
    // Rates whose products would not fit in 32 bits: every frame is written, as for any rate
    // of a whole source rate or more.
    {"LargestRate", 4, 100, kMax, true, {}},
    {"MostNegativeRate", 3, 100, kMin, true, {}},
    {"SmallNegativeRate", 0, 100, -6, false, {}},
};

class OutOfRangeDecisionTest : public test::CadenceTestWithParam<DecisionCase> {};

TEST_P(OutOfRangeDecisionTest, AsksAboutWrappedGroup) {
  const DecisionCase& c = GetParam();
  LoadTable(table, kDefault12);
  test::RecordingMarks marks;
  EXPECT_EQ(IsFrameKept(table, c.saveIndex, c.frame, c.targetRate, marks), c.kept);
  EXPECT_THAT(marks.queries, ElementsAreArray(c.queries));
}

INSTANTIATE_TEST_SUITE_P(Cases, OutOfRangeDecisionTest, ::testing::ValuesIn(kDecisionCases),
                         test::RowName());

}  // namespace
}  // namespace cadence
