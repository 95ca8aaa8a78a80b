// KeepFrameForSave: the frames written at each target rate and, at 24 and 12, the exact
// FetchFrameStatus queries behind each decision.
#include <algorithm>
#include <string>
#include <vector>

#include "fake_host.h"
#include "harness.h"
#include "host_layout.h"
#include "plugin.h"
#include "test_cases.h"

namespace testhost {
namespace {

// What one KeepFrameForSave call decided, and the FetchFrameStatus queries it made.
struct Decision {
  int32_t kept;
  std::vector<int32_t> queried;  // frames, in the order asked
};

Decision Decide(int32_t saveIndex, int32_t frame, int32_t rate) {
  ForgetCalls();
  const int32_t kept = KeepFrameForSave(kEdit, saveIndex, frame, rate);
  const std::string where = "saveIndex " + std::to_string(saveIndex) + ", frame " +
                            std::to_string(frame) + ", rate " + std::to_string(rate);
  Check(kept == 0 || kept == 1, where + ": result " + std::to_string(kept));
  Decision d{kept, {}};
  // Any service other than FetchFrameStatus fails the decision and is left out of the query list.
  for (const ServiceCall& call : fakeHost.calls) {
    if (call.service != Service::kFrameStatus) {
      Fail(where + ": KeepFrameForSave called a service other than FetchFrameStatus");
      continue;
    }
    Check(call.edit == kEdit, where + ": FetchFrameStatus got edit " + Hex(call.edit));
    // Every query of one decision must point at the same record as the first query.
    Check(call.record != nullptr && call.record == fakeHost.calls.front().record,
          where + ": the queries of one decision did not share one record");
    d.queried.push_back(call.frame);
  }
  return d;
}

std::string Frames(const std::vector<int32_t>& frames) {
  std::string text;
  // For example, {1, 2} becomes "[1 2]" and an empty list becomes "[]".
  for (int32_t f : frames) text.append(text.empty() ? "" : " ").append(std::to_string(f));
  return "[" + text + "]";
}

bool Contains(const std::vector<int32_t>& list, int32_t value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// Decides frames first..last with saveIndex = frame - rangeStart and checks which are kept.
void CheckRange(int32_t rangeStart, int32_t first, int32_t last, int32_t rate,
                const std::vector<int32_t>& written, const std::string& label) {
  std::vector<int32_t> kept;
  for (int32_t frame = first; frame <= last; ++frame) {
    const Decision d = Decide(frame - rangeStart, frame, rate);
    if (d.kept == 1) kept.push_back(frame);
    // Only rates 24 and 12 may query frame status; any other rate must decide without asking.
    if (rate != 24 && rate != 12 && !d.queried.empty())
      Fail(label + ": rate " + std::to_string(rate) + " asked FetchFrameStatus for " +
           Frames(d.queried));
  }
  Check(kept == written, label + ", rate " + std::to_string(rate) + ": written " + Frames(kept) +
                             ", want " + Frames(written));
}

struct RateRow {
  int32_t rate;
  std::vector<int32_t> written;  // among frames 0 to 9
};

// Default pattern, no marks, a range that starts at frame 0.
const RateRow kRangeFromZero[] = {
    {24, {0, 1, 2, 3, 5, 6, 7, 8}},
    {12, {0, 2, 5, 7}},
    {20, {1, 2, 4, 6, 7, 9}},
    {15, {1, 3, 6, 8}},
    {10, {2, 7}},
    {30, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
    {25, {1, 2, 3, 4, 6, 7, 8, 9}},
    {36, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
    {18, {1, 3, 4, 6, 8, 9}},
    {6, {4, 9}},
    {5, {}},
    {0, {}},
    {31, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
};

// With no frames marked, the decisions follow the stored phases alone.
void RatesOnRangeFromZero() {
  StartSession();
  HandleMessage(message::kEditOpened, 0);
  fakeHost.marked = {};
  for (const RateRow& row : kRangeFromZero)
    CheckRange(0, 0, 9, row.rate, row.written, "range from 0");
}

void RatesOnRangeFromThree() {
  StartSession();
  HandleMessage(message::kEditOpened, 0);
  // Groups start at frame 3, the range start. The group 3 to 7 has phases 3 4 0 1 2, so its peak
  // is frame 4, which is left out at 24.
  CheckRange(3, 3, 17, 24, {3, 5, 6, 7, 8, 10, 11, 12, 13, 15, 16, 17}, "range from 3");
  CheckRange(3, 3, 17, 12, {5, 7, 10, 12, 15, 17}, "range from 3");
  CheckRange(3, 3, 17, 20, {4, 5, 7, 9, 10, 12, 14, 15, 17}, "range from 3");
}

struct MarkRow {
  std::vector<int32_t> marked;   // positions in the group
  std::vector<int32_t> written;  // positions in the group
  const char* queries;           // positions asked, in order
};

void CheckMarkRows(int32_t rate, const MarkRow* rows, size_t count) {
  StartSession();
  HandleMessage(message::kEditOpened, 0);
  // The same rows are run for the groups at 0 and 10, so a decision that hard-codes positions as
  // frames fails in group 10.
  for (int32_t group : {0, 10}) {
    for (size_t i = 0; i < count; ++i) {
      const MarkRow& row = rows[i];
      fakeHost.marked.clear();
      for (int32_t p : row.marked) fakeHost.marked.push_back(group + p);
      std::vector<int32_t> wantQueries;
      // Each digit becomes a position in the group, so "02" in group 10 means frames 10 then 12.
      for (const char* q = row.queries; *q != 0; ++q) wantQueries.push_back(group + (*q - '0'));
      const std::string label = "rate " + std::to_string(rate) + ", group " +
                                std::to_string(group) + ", marked " + Frames(row.marked);
      for (int32_t position = 0; position < 5; ++position) {
        // Every position of the group must make the same queries in the same order, whatever the
        // decision.
        const Decision d = Decide(group + position, group + position, rate);
        CheckEq(d.kept, Contains(row.written, position) ? 1 : 0,
                label + ", position " + std::to_string(position) + " written");
        Check(d.queried == wantQueries, label + ", position " + std::to_string(position) +
                                            ": asked " + Frames(d.queried) + ", want " +
                                            Frames(wantQueries));
      }
    }
  }
}

// At 24 the first marked frame of the group is left out, else the peak.
const MarkRow kAt24[] = {
    {{}, {0, 1, 2, 3}, "01234"},  {{1}, {0, 2, 3, 4}, "01"},
    {{1, 3}, {0, 2, 3, 4}, "01"}, {{2, 4}, {0, 1, 3, 4}, "012"},
    {{4}, {0, 1, 2, 3}, "01234"}, {{0, 1, 2, 3, 4}, {1, 2, 3, 4}, "0"},
};

// Runs the rows at rate 24 with the row count taken from the array.
void MarksAt24() { CheckMarkRows(24, kAt24, std::size(kAt24)); }

// At 12 a marked choice gives way to the last unmarked position that is not the other choice.
const MarkRow kAt12[] = {
    {{}, {0, 2}, "02"},
    {{1, 3}, {0, 2}, "02"},
    {{0}, {2, 4}, "0012342"},
    {{2}, {0, 4}, "0201234"},
    {{0, 4}, {2, 3}, "0012342"},
    {{2, 3, 4}, {0, 1}, "0201234"},
    {{0, 2}, {3, 4}, "001234201234"},
    {{0, 2, 3, 4}, {1, 2}, "001234201234"},
    {{0, 1, 2, 3, 4}, {0, 2}, "001234201234"},
};

// Runs the rows at rate 12 with the row count taken from the array.
void MarksAt12() { CheckMarkRows(12, kAt12, std::size(kAt12)); }

void PositionFromSaveIndex() {
  StartSession();
  HandleMessage(message::kEditOpened, 0);
  // Rate 25 leaves out position 0 only.
  CheckEq(Decide(-1, 9, 25).kept, 1, "saveIndex -1 is position 4");
  CheckEq(Decide(-5, 5, 25).kept, 0, "saveIndex -5 is position 0");
  CheckEq(Decide(7, 12, 25).kept, 1, "saveIndex 7 is position 2");
  // saveIndex 3 at frame 1: the group cannot start before frame 0, so it is frames 1 to 5.
  const Decision at24 = Decide(3, 1, 24);
  CheckEq(at24.kept, 1, "saveIndex 3, frame 1 at 24");
  Check(at24.queried == std::vector<int32_t>{1, 2, 3, 4, 5},
        "saveIndex 3, frame 1 at 24 asked " + Frames(at24.queried));
  const Decision at12 = Decide(3, 1, 12);
  CheckEq(at12.kept, 0, "saveIndex 3, frame 1 at 12");
  // At 12 the two frames asked about are 5, then 2.
  Check(at12.queried == std::vector<int32_t>{5, 2},
        "saveIndex 3, frame 1 at 12 asked " + Frames(at12.queried));
  CheckEq(Decide(3, 1, 20).kept, 0, "saveIndex 3, frame 1 at 20");
}

// Stored phases for the first group, with the positions expected to be written at 24 and at 12.
struct GroupRow {
  std::vector<uint8_t> phases;  // of frames 0 to 4
  std::vector<int32_t> at24;
  std::vector<int32_t> at12;
};

// The peak is the first position of the greatest phase; 0 when all are 0.
const GroupRow kGroups[] = {
    {{0, 0, 0, 0, 0}, {1, 2, 3, 4}, {1, 3}}, {{0, 4, 1, 4, 2}, {0, 2, 3, 4}, {2, 4}},
    {{0, 1, 7, 3, 4}, {0, 1, 3, 4}, {0, 3}}, {{4, 4, 4, 4, 4}, {1, 2, 3, 4}, {1, 3}},
    {{2, 0, 0, 0, 3}, {0, 1, 2, 3}, {0, 2}},
};

void PeakOfStoredPhases() {
  StartSession();
  for (const GroupRow& row : kGroups) {
    std::vector<uint8_t> entries = DefaultPattern();
    // Only entries 0 to 4 change. For example, phases 0 4 1 4 2 have their first 4 at position 1,
    // so 24 leaves out position 1 and writes 0, 2, 3 and 4.
    std::copy(row.phases.begin(), row.phases.end(), entries.begin());
    WriteTable(entries);
    std::string label = "phases";
    for (uint8_t p : row.phases) label.append(" ").append(std::to_string(p));
    CheckRange(0, 0, 4, 24, row.at24, label);
    CheckRange(0, 0, 4, 12, row.at12, label);
  }
}

void GroupsPastTheEnd() {
  StartSession();
  HandleMessage(message::kEditOpened, 0);
  std::vector<int32_t> at24;
  std::vector<int32_t> at12;
  // 4090 is a multiple of 5, so the groups line up with f mod 5. 24 leaves out position 4 of each
  // group, and 12 writes positions 0 and 2.
  for (int32_t f = 4090; f < 4110; ++f) {
    if (f % 5 != 4) at24.push_back(f);
    if (f % 5 == 0 || f % 5 == 2) at12.push_back(f);
  }
  CheckRange(4090, 4090, 4109, 24, at24, "groups from 4090");
  // Starting at 4093 moves every group by three frames, yet the same frames are written. This
  // includes the frames past 4095, whose phases follow the last entry's cycle.
  CheckRange(4093, 4093, 4109, 24, std::vector<int32_t>(at24.begin() + 3, at24.end()),
             "groups from 4093");
  CheckRange(4090, 4090, 4109, 12, at12, "groups from 4090");
  // Position 4 places frame 4104 in the group 4100 to 4104, which lies wholly past the table, and
  // all five frames must be queried.
  const Decision last = Decide(4, 4104, 24);
  Check(last.queried == std::vector<int32_t>{4100, 4101, 4102, 4103, 4104},
        "group 4100 asked " + Frames(last.queried));
}

const TestCase kCases[] = {
    {"KeepFrameForSave at every rate on a range from frame 0", RatesOnRangeFromZero},
    {"KeepFrameForSave on a range from frame 3", RatesOnRangeFromThree},
    {"KeepFrameForSave at 24: marks and queries", MarksAt24},
    {"KeepFrameForSave at 12: marks and queries", MarksAt12},
    {"KeepFrameForSave places the frame in its group by saveIndex", PositionFromSaveIndex},
    {"KeepFrameForSave finds the peak of stored phases", PeakOfStoredPhases},
    {"KeepFrameForSave on groups past the end of the table", GroupsPastTheEnd},
};

}  // namespace

// The cases are returned as a view of the static array.
std::span<const TestCase> SaveDecisionCases() { return kCases; }

}  // namespace testhost
