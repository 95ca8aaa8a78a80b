// Test names in ctest come from each row's `name`.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace cli::test {

struct RowName {
  template <typename Row>
  std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
    return info.param.name;
  }
};

}  // namespace cli::test
