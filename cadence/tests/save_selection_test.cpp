// Which frames a reduced-rate save writes: groups of five from the start of the range, the
// phase-driven choices at 24 and 12 with the drop marks they ask about, and the fixed pattern
// of every other rate.
#include "cadence/save_selection.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "cadence/phase_table.h"
#include "cadence_fixture.h"
#include "recording_marks.h"

namespace cadence {
namespace {

using test::DefaultPattern;
using test::Entries;
using test::LoadTable;
using test::RecordingMarks;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using Frames = std::vector<int32_t>;

Frames Offset(const Frames& positions, int32_t group) {
  Frames frames;
  for (const int32_t p : positions) frames.push_back(group + p);
  return frames;
}

// A saved range over the default pattern with no marks: which of its frames are written,
// and the positions of its group that every decision asks about, in order.
struct RangeCase {
  const char* name;
  int32_t first;
  int32_t last;
  int32_t targetRate;
  Frames written;
  Frames queriedPositions;
};

const Frames kAllPositions = {0, 1, 2, 3, 4};

const RangeCase kRangeCases[] = {
    // From frame 0 every group holds phases 0 1 2 3 4.
    {"From0At24", 0, 9, 24, {0, 1, 2, 3, 5, 6, 7, 8}, kAllPositions},
    {"From0At12", 0, 9, 12, {0, 2, 5, 7}, {0, 2}},
    {"From0At20", 0, 9, 20, {1, 2, 4, 6, 7, 9}, {}},
    {"From0At15", 0, 9, 15, {1, 3, 6, 8}, {}},
    {"From0At10", 0, 9, 10, {2, 7}, {}},
    {"From0At30", 0, 9, 30, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {}},
    {"From0At25", 0, 9, 25, {1, 2, 3, 4, 6, 7, 8, 9}, {}},
    // From frame 3 every group holds phases 3 4 0 1 2: the phase-driven rates still pick
    // the same frames, the fixed pattern moves with the range.
    {"From3At24", 3, 17, 24, {3, 5, 6, 7, 8, 10, 11, 12, 13, 15, 16, 17}, kAllPositions},
    {"From3At12", 3, 17, 12, {5, 7, 10, 12, 15, 17}, {2, 4}},
    {"From3At20", 3, 17, 20, {4, 5, 7, 9, 10, 12, 14, 15, 17}, {}},
    // The last group is decided on all five of its frames; its drop, frame 9, lies outside.
    {"CutShortAt24", 0, 7, 24, {0, 1, 2, 3, 5, 6, 7}, kAllPositions},
};

class SavedRangeTest : public test::CadenceTestWithParam<RangeCase> {};

TEST_P(SavedRangeTest, WritesFramesOfRange) {
  const RangeCase& c = GetParam();
  table.Allocate(40);
  table.Reset();
  Frames written;
  for (int32_t frame = c.first; frame <= c.last; ++frame) {
    SCOPED_TRACE(frame);
    const int32_t saveIndex = frame - c.first;
    RecordingMarks marks;
    if (IsFrameKept(table, saveIndex, frame, c.targetRate, marks)) written.push_back(frame);
    EXPECT_THAT(marks.queries, ElementsAreArray(Offset(c.queriedPositions, frame - saveIndex % 5)));
  }
  EXPECT_THAT(written, ElementsAreArray(c.written));
}

INSTANTIATE_TEST_SUITE_P(Cases, SavedRangeTest, ::testing::ValuesIn(kRangeCases), test::RowName());

class SaveSelectionTest : public test::CadenceTest {};

TEST_F(SaveSelectionTest, WritesTargetRateOfEveryThirtyFrames) {
  const struct {
    int32_t targetRate;
    int written;
  } rows[] = {{24, 24}, {12, 12}, {20, 18}, {15, 12}, {10, 6}, {30, 30}, {25, 24}};
  table.Allocate(40);
  table.Reset();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.targetRate);
    int written = 0;
    for (int32_t frame = 0; frame < 30; ++frame) {
      RecordingMarks marks;
      written += IsFrameKept(table, frame, frame, row.targetRate, marks) ? 1 : 0;
    }
    EXPECT_EQ(written, row.written);
  }
}

// The count of kept frames per group that velbrin-cli states as the output's rate is what the
// decisions keep, at every rate.
TEST_F(SaveSelectionTest, KeptFramesPerGroupCountsWhatTheDecisionsKeep) {
  table.Allocate(5);
  table.Reset();
  for (int32_t rate = 0; rate <= 300; ++rate) {
    int32_t kept = 0;
    for (int32_t i = 0; i < 5; ++i) {
      RecordingMarks marks;
      kept += IsFrameKept(table, i, i, rate, marks) ? 1 : 0;
    }
    EXPECT_EQ(KeptFramesPerGroup(rate), kept) << "rate " << rate;
  }
}

// One group of five frames, with its phases and marks, decided at each of its positions.
struct GroupCase {
  const char* name;
  Entries phases;
  int32_t targetRate;
  std::set<int32_t> markedPositions;
  Frames written;
  Frames queriedPositions;  // by every decision of the group, in order
};

const Entries kDefault = {0, 1, 2, 3, 4};
const Frames kScan = kAllPositions;

Frames Then(Frames a, const Frames& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const GroupCase kGroupCases[] = {
    // At 24 the first marked frame is left out, else the peak.
    {"At24NoMarks", kDefault, 24, {}, {0, 1, 2, 3}, {0, 1, 2, 3, 4}},
    {"At24Marked1", kDefault, 24, {1}, {0, 2, 3, 4}, {0, 1}},
    {"At24Marked1And3", kDefault, 24, {1, 3}, {0, 2, 3, 4}, {0, 1}},
    {"At24Marked2And4", kDefault, 24, {2, 4}, {0, 1, 3, 4}, {0, 1, 2}},
    {"At24Marked4", kDefault, 24, {4}, {0, 1, 2, 3}, {0, 1, 2, 3, 4}},
    {"At24AllMarked", kDefault, 24, {0, 1, 2, 3, 4}, {1, 2, 3, 4}, {0}},
    // At 12 one and three after the peak; a marked choice gives way to the last unmarked
    // position that is not the other choice.
    {"At12NoMarks", kDefault, 12, {}, {0, 2}, {0, 2}},
    {"At12Marked1And3", kDefault, 12, {1, 3}, {0, 2}, {0, 2}},
    {"At12Marked0", kDefault, 12, {0}, {2, 4}, Then(Then({0}, kScan), {2})},
    {"At12Marked2", kDefault, 12, {2}, {0, 4}, Then({0, 2}, kScan)},
    {"At12Marked0And4", kDefault, 12, {0, 4}, {2, 3}, Then(Then({0}, kScan), {2})},
    {"At12Marked2To4", kDefault, 12, {2, 3, 4}, {0, 1}, Then({0, 2}, kScan)},
    {"At12Marked0And2", kDefault, 12, {0, 2}, {3, 4}, Then(Then(Then({0}, kScan), {2}), kScan)},
    {"At12Marked0And2To4",
     kDefault,
     12,
     {0, 2, 3, 4},
     {1, 2},
     Then(Then(Then({0}, kScan), {2}), kScan)},
    {"At12AllMarked",
     kDefault,
     12,
     {0, 1, 2, 3, 4},
     {0, 2},
     Then(Then(Then({0}, kScan), {2}), kScan)},
    // All phases 0: the peak is position 0.
    {"At24AllZero", {0, 0, 0, 0, 0}, 24, {}, {1, 2, 3, 4}, kAllPositions},
    {"At12AllZero", {0, 0, 0, 0, 0}, 12, {}, {1, 3}, {1, 3}},
    // Two equal peaks: the first counts.
    {"At24TwoPeaks", {0, 4, 1, 4, 2}, 24, {}, {0, 2, 3, 4}, kAllPositions},
    {"At12TwoPeaks", {0, 4, 1, 4, 2}, 12, {}, {2, 4}, {2, 4}},
    // A restored byte above 4 beats every real phase.
    {"At24RestoredSeven", {0, 7, 4, 2, 1}, 24, {}, {0, 2, 3, 4}, kAllPositions},
    {"At12RestoredSeven", {0, 7, 4, 2, 1}, 12, {}, {2, 4}, {2, 4}},
};

class GroupTest : public test::CadenceTestWithParam<GroupCase> {};

TEST_P(GroupTest, WritesChosenPositionsAfterAskingInOrder) {
  const GroupCase& c = GetParam();
  constexpr int32_t kGroup = 5;
  Entries entries = DefaultPattern(15);
  for (int32_t i = 0; i < 5; ++i)
    entries[static_cast<size_t>(kGroup + i)] = c.phases[static_cast<size_t>(i)];
  LoadTable(table, entries);
  std::set<int32_t> marked;
  for (const int32_t p : c.markedPositions) marked.insert(kGroup + p);

  Frames written;
  for (int32_t position = 0; position < 5; ++position) {
    SCOPED_TRACE(position);
    RecordingMarks marks(marked);
    if (IsFrameKept(table, position, kGroup + position, c.targetRate, marks))
      written.push_back(position);
    EXPECT_THAT(marks.queries, ElementsAreArray(Offset(c.queriedPositions, kGroup)));
  }
  EXPECT_THAT(written, ElementsAreArray(c.written));
}

INSTANTIATE_TEST_SUITE_P(Cases, GroupTest, ::testing::ValuesIn(kGroupCases), test::RowName());

// One decision: where saveIndex puts the frame in its group, and which frames are asked about.
struct DecisionCase {
  const char* name;
  int32_t saveIndex;
  int32_t frame;
  int32_t targetRate;
  bool kept;
  Frames queries;
};

const DecisionCase kDecisionCases[] = {
    // -1 is the last position: frame 9 is the peak of group 5..9.
    {"SaveIndexMinus1At24", -1, 9, 24, false, {5, 6, 7, 8, 9}},
    {"SaveIndexMinus1At20", -1, 9, 20, true, {}},
    // -5 is the first position: group 9..13 peaks at its first frame.
    {"SaveIndexMinus5At24", -5, 9, 24, false, {9, 10, 11, 12, 13}},
    {"SaveIndexMinus5At20", -5, 9, 20, false, {}},
    {"SaveIndex7At10", 7, 12, 10, true, {}},
    // Position 3 would start the group before frame 0, so frame 1 starts group 1..5.
    {"GroupFromFrame1At24", 3, 1, 24, true, {1, 2, 3, 4, 5}},
    {"GroupFromFrame1At12", 3, 1, 12, false, {5, 2}},
    {"GroupFromFrame1At20", 3, 1, 20, false, {}},
};

class DecisionTest : public test::CadenceTestWithParam<DecisionCase> {};

TEST_P(DecisionTest, PlacesFrameInItsGroup) {
  const DecisionCase& c = GetParam();
  table.Allocate(20);
  table.Reset();
  RecordingMarks marks;
  EXPECT_EQ(IsFrameKept(table, c.saveIndex, c.frame, c.targetRate, marks), c.kept);
  EXPECT_THAT(marks.queries, ElementsAreArray(c.queries));
}

INSTANTIATE_TEST_SUITE_P(Cases, DecisionTest, ::testing::ValuesIn(kDecisionCases), test::RowName());

// The default pattern runs on past the table as frame mod 5, so groups beyond it, and the
// one across its end, are decided as the first one.
TEST_F(SaveSelectionTest, GroupsPastTableDecideAsInside) {
  table.Allocate(12);
  table.Reset();
  for (const int32_t rate : {24, 12}) {
    for (const std::set<int32_t>& markedPositions :
         {std::set<int32_t>{}, std::set<int32_t>{0}, std::set<int32_t>{2, 4}}) {
      std::vector<bool> insideKept;
      Frames insideQueries;
      for (const int32_t group : {0, 10, 15, 100}) {
        SCOPED_TRACE(::testing::Message() << "rate " << rate << " group " << group);
        std::set<int32_t> marked;
        for (const int32_t p : markedPositions) marked.insert(group + p);
        std::vector<bool> kept;
        Frames queries;
        for (int32_t position = 0; position < 5; ++position) {
          RecordingMarks marks(marked);
          kept.push_back(IsFrameKept(table, position, group + position, rate, marks));
          for (const int32_t q : marks.queries) queries.push_back(q - group);
        }
        if (group == 0) {
          insideKept = kept;
          insideQueries = queries;
        }
        EXPECT_EQ(kept, insideKept);
        EXPECT_EQ(queries, insideQueries);
      }
    }
  }
}

// The phases are all read before the first mark is asked about: a table rewritten while the
// host answers does not move the choice.
TEST_F(SaveSelectionTest, ReadsPhasesBeforeAskingMarks) {
  const struct {
    int32_t targetRate;
    Frames written;
  } rows[] = {{24, {0, 1, 2, 3}}, {12, {0, 2}}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.targetRate);
    Frames written;
    for (int32_t position = 0; position < 5; ++position) {
      table.Allocate(5);
      table.Reset();
      RecordingMarks marks;
      marks.onQuery = [this] { LoadTable(table, {4, 3, 2, 1, 0}); };
      if (IsFrameKept(table, position, position, row.targetRate, marks))
        written.push_back(position);
    }
    EXPECT_THAT(written, ElementsAreArray(row.written));
  }
}

// Every rate but 24 and 12 writes fixed positions of each group, whatever the phases and the
// marks, and asks about no mark.
struct FixedRateCase {
  const char* name;
  int32_t targetRate;
  std::set<int32_t> writtenPositions;
};

const FixedRateCase kFixedRateCases[] = {
    {"Rate0", 0, {}},
    {"Rate1", 1, {}},
    {"Rate5", 5, {}},
    {"Rate6", 6, {4}},
    {"Rate18", 18, {1, 3, 4}},
    {"Rate25", 25, {1, 2, 3, 4}},
    {"Rate30", 30, {0, 1, 2, 3, 4}},
    {"Rate36", 36, {0, 1, 2, 3, 4}},
    {"Rate1000", 1000, {0, 1, 2, 3, 4}},
};

class FixedRateTest : public test::CadenceTestWithParam<FixedRateCase> {};

TEST_P(FixedRateTest, IgnoresPhasesAndMarks) {
  const FixedRateCase& c = GetParam();
  for (const Entries& entries : {DefaultPattern(20), Entries(20, 0), Entries(20, 7)}) {
    LoadTable(table, entries);
    for (const int32_t group : {0, 10, 40}) {
      for (int32_t position = 0; position < 5; ++position) {
        SCOPED_TRACE(::testing::Message() << "group " << group << " position " << position);
        RecordingMarks marks({group, group + 1, group + 2, group + 3, group + 4});
        EXPECT_EQ(IsFrameKept(table, position, group + position, c.targetRate, marks),
                  c.writtenPositions.count(position) != 0);
        EXPECT_THAT(marks.queries, IsEmpty());
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, FixedRateTest, ::testing::ValuesIn(kFixedRateCases),
                         test::RowName());

}  // namespace
}  // namespace cadence
