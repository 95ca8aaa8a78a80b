// What every cadence test shares: the module's one table is released and unused around each
// test, and a table can be loaded with exact entries and read back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "cadence/phase_table.h"

namespace cadence::test {

using Entries = std::vector<uint8_t>;

// Entry i = i mod 5, as ResetPhases leaves a table of `count` entries.
inline Entries DefaultPattern(int32_t count) {
  Entries entries;
  for (int32_t i = 0; i < count; ++i) entries.push_back(static_cast<uint8_t>(i % 5));
  return entries;
}

// A table of exactly these entries; tableInUse is left as it is.
inline void LoadTable(const Entries& entries) {
  AllocatePhases(static_cast<int32_t>(entries.size()));
  if (!entries.empty()) std::memcpy(phaseTable.entries, entries.data(), entries.size());
}

inline Entries TableEntries() {
  if (phaseTable.capacity <= 0) return {};
  return Entries(phaseTable.entries, phaseTable.entries + phaseTable.capacity);
}

inline void ClearModuleState() {
  ReleasePhases();
  tableInUse = 0;
}

// The table and its flag are module state: each test starts from the state at load and
// leaves nothing behind for the next.
template <typename Base>
class FreshModuleState : public Base {
 protected:
  void SetUp() override { ClearModuleState(); }
  void TearDown() override { ClearModuleState(); }
};

using CadenceTest = FreshModuleState<::testing::Test>;
template <typename Param>
using CadenceTestWithParam = FreshModuleState<::testing::TestWithParam<Param>>;

// Test names in ctest come from each row's `name`.
struct RowName {
  template <typename Row>
  std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
    return info.param.name;
  }
};

}  // namespace cadence::test
