// The phase table: lookup inside and past the table, the default pattern and the project
// data block.
#include "cadence/phase_table.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "cadence_fixture.h"

namespace cadence {
namespace {

using test::DefaultPattern;
using test::Entries;
using test::LoadTable;
using test::TableEntries;
using ::testing::Each;
using ::testing::ElementsAreArray;

// One lookup: `table` is loaded and PhaseAt(`frame`) must give `phase`.
struct PhaseAtCase {
  const char* name;
  Entries table;
  int32_t frame;
  int32_t phase;
};

// Past the end every row follows one rule: the last entry plus the distance from it, mod 5. For
// LastNineOnePast the last entry is 9 at frame 9, so frame 11 gives (9 + 2) mod 5 = 1; for
// LastMaxByteFarPast it is (255 + 5001) mod 5 = 1.
const PhaseAtCase kPhaseAtCases[] = {
    // The default pattern of capacity 12 runs on past its end as frame mod 5.
    {"DefaultLastEntry", DefaultPattern(12), 11, 1},
    {"DefaultAtCapacity", DefaultPattern(12), 12, 2},
    {"DefaultOnePast", DefaultPattern(12), 13, 3},
    {"DefaultThreePast", DefaultPattern(12), 15, 0},
    // A restored last entry of 9 steps on from 9.
    {"LastNineAtCapacity", {0, 1, 2, 3, 4, 0, 1, 2, 3, 9}, 10, 0},
    {"LastNineOnePast", {0, 1, 2, 3, 4, 0, 1, 2, 3, 9}, 11, 1},
    {"LastSevenAtCapacity", {0, 1, 2, 7}, 4, 3},
    {"LastMaxByteFarPast", {0, 255}, 2 + 5 * 1000, 1},
    // Inside the table the stored byte comes back unreduced.
    {"StoredSevenUnreduced", {0, 1, 7, 3, 4}, 2, 7},
    {"StoredMaxByteUnreduced", {255, 1, 2}, 0, 255},
    // A new table is all 0, so past its end the cycle starts again at 1.
    {"FreshTableInside", Entries(12, 0), 11, 0},
    {"FreshTableAtCapacity", Entries(12, 0), 12, 1},
};

class PhaseAtTest : public test::CadenceTestWithParam<PhaseAtCase> {};

TEST_P(PhaseAtTest, GivesStoredOrExtrapolatedPhase) {
  LoadTable(table, GetParam().table);
  EXPECT_EQ(table.PhaseAt(GetParam().frame), GetParam().phase);
}

INSTANTIATE_TEST_SUITE_P(Cases, PhaseAtTest, ::testing::ValuesIn(kPhaseAtCases), test::RowName());

class PhaseTableTest : public test::CadenceTest {};

// Frames 0 to 99 run well past capacity 12, so the stored pattern and the extrapolation past the
// end must join without a break at frame 12.
TEST_F(PhaseTableTest, DefaultPatternIsFrameModFiveInsideAndPastTable) {
  table.Allocate(12);
  table.Reset();
  EXPECT_THAT(TableEntries(table), ElementsAreArray(DefaultPattern(12)));
  for (int32_t frame = 0; frame < 100; ++frame) {
    SCOPED_TRACE(frame);
    EXPECT_EQ(table.PhaseAt(frame), frame % 5);
  }
}

// Without Reset every entry is 0, not the default pattern; the FreshTable rows depend on this.
TEST_F(PhaseTableTest, AllocateGivesZeroedTable) {
  table.Allocate(12);
  EXPECT_EQ(table.Capacity(), 12);
  EXPECT_THAT(TableEntries(table), Each(0));
}

// The loaded bytes include 9, 255 and 7, outside 0..4, so Reset must overwrite each entry with its
// default rather than reduce what is there.
TEST_F(PhaseTableTest, ResetRewritesEveryEntry) {
  LoadTable(table, {9, 255, 7, 0, 0, 3, 1});
  table.Reset();
  EXPECT_THAT(TableEntries(table), ElementsAreArray(DefaultPattern(7)));
}

// StorePhases into a buffer longer than the block, filled with a canary.
struct StoreCase {
  const char* name;
  Entries table;
  int32_t count;
  bool withBuffer;
  int32_t length;  // what StorePhases returns
  Entries block;   // the bytes it writes
};

const StoreCase kStoreCases[] = {
    {"SevenDefaultFrames", DefaultPattern(12), 7, true, 7, {0, 1, 2, 3, 4, 0, 1}},
    {"WholeTable", DefaultPattern(12), 12, true, 12, DefaultPattern(12)},
    {"RestoredBytesAsStored", {7, 255, 4, 9}, 3, true, 3, {7, 255, 4}},
    {"CountZeroWritesNothing", DefaultPattern(12), 0, true, 0, {}},
    {"NoBufferStillGivesLength", DefaultPattern(12), 7, false, 7, {}},
};

class StorePhasesTest : public test::CadenceTestWithParam<StoreCase> {};

TEST_P(StorePhasesTest, WritesFirstEntriesAndNothingMore) {
  const StoreCase& c = GetParam();
  LoadTable(table, c.table);
  constexpr uint8_t kCanary = 0xEE;
  std::vector<uint8_t> buffer(16, kCanary);

  // With a null buffer, Store must still return the length while writing nothing.
  EXPECT_EQ(table.Store(c.count, c.withBuffer ? buffer.data() : nullptr), c.length);

  // The expected buffer is the block followed by canaries up to 16 bytes, so any byte written past
  // the returned length fails.
  Entries expected = c.block;
  expected.resize(buffer.size(), kCanary);
  EXPECT_THAT(buffer, ElementsAreArray(expected));
  // Store only reads; the table must come out unchanged.
  EXPECT_THAT(TableEntries(table), ElementsAreArray(c.table));
}

INSTANTIATE_TEST_SUITE_P(Cases, StorePhasesTest, ::testing::ValuesIn(kStoreCases), test::RowName());

// One Restore scenario: the block overwrites the first entries, and `after` is the whole table, so
// entries past the block must keep the values they had.
struct RestoreCase {
  const char* name;
  Entries table;
  Entries block;
  Entries after;
};

const RestoreCase kRestoreCases[] = {
    {"ThreeFoursOverDefault", DefaultPattern(10), {4, 4, 4}, {4, 4, 4, 3, 4, 0, 1, 2, 3, 4}},
    {"EmptyBlockChangesNothing", DefaultPattern(10), {}, DefaultPattern(10)},
    {"AnyByteTakenAsIs", Entries(5, 0), {255, 7, 0, 9, 5}, {255, 7, 0, 9, 5}},
    {"LaterEntriesKeepEarlierValues", {3, 3, 3, 3, 3}, {1, 2}, {1, 2, 3, 3, 3}},
};

class RestorePhasesTest : public test::CadenceTestWithParam<RestoreCase> {};

TEST_P(RestorePhasesTest, ReplacesFirstEntries) {
  const RestoreCase& c = GetParam();
  LoadTable(table, c.table);
  // An empty block still comes with an address.
  const uint8_t unused = 0;
  // data() of an empty vector may be null, so a real address keeps this row about a zero length; a
  // null block is tested as a separate case.
  const uint8_t* block = c.block.empty() ? &unused : c.block.data();

  table.Restore(block, static_cast<uint32_t>(c.block.size()));

  EXPECT_THAT(TableEntries(table), ElementsAreArray(c.after));
}

INSTANTIATE_TEST_SUITE_P(Cases, RestorePhasesTest, ::testing::ValuesIn(kRestoreCases),
                         test::RowName());

// A block from Store must bring back the same table, including the bytes 7 and 255. Allocate in
// between zeroes the table, so every non-zero entry at the end can only have come from the block.
TEST_F(PhaseTableTest, StoredBlockRestoresSameTable) {
  const Entries saved = {0, 1, 7, 3, 4, 0, 255, 2};
  LoadTable(table, saved);
  std::vector<uint8_t> block(saved.size());
  const int32_t length = table.Store(static_cast<int32_t>(saved.size()), block.data());

  table.Allocate(static_cast<int32_t>(saved.size()));
  // The length Store returned sets how much is read back, so exactly the bytes written are
  // restored.
  table.Restore(block.data(), static_cast<uint32_t>(length));
  EXPECT_THAT(TableEntries(table), ElementsAreArray(saved));
}

}  // namespace
}  // namespace cadence
