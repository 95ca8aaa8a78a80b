// What every cadence test shares: a table of its own, released around each test, that can be
// loaded with exact entries and read back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "cadence/phase_table.h"

namespace cadence::test {

using Entries = std::vector<uint8_t>;

// Entry i = i mod 5, as Reset leaves a table of `count` entries.
inline Entries DefaultPattern(int32_t count) {
  Entries entries;
  for (int32_t i = 0; i < count; ++i) entries.push_back(static_cast<uint8_t>(i % 5));
  return entries;
}

// A table of exactly these entries, brought in as a project block of its full length.
inline void LoadTable(PhaseTable& table, const Entries& entries) {
  table.Allocate(static_cast<int32_t>(entries.size()));
  table.Restore(entries.data(), static_cast<uint32_t>(entries.size()));
}

inline Entries TableEntries(const PhaseTable& table) {
  if (table.Capacity() <= 0) return {};
  return Entries(table.Entries(), table.Entries() + table.Capacity());
}

// The table owns storage it gives back only when told, as the plug-in's does; each test
// starts with no table and gives its own back.
template <typename Base>
class WithTable : public Base {
 protected:
  void TearDown() override { table.Release(); }

  PhaseTable table;
};

using CadenceTest = WithTable<::testing::Test>;
template <typename Param>
using CadenceTestWithParam = WithTable<::testing::TestWithParam<Param>>;

// Test names in ctest come from each row's `name`.
struct RowName {
  template <typename Row>
  std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
    return info.param.name;
  }
};

}  // namespace cadence::test
