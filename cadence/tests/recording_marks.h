// Drop marks for the save-selection tests: a fixed set of marked frames, with every question
// written down in order.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "cadence/save_selection.h"

namespace cadence::test {

class RecordingMarks final : public FrameMarkProvider {
 public:
  explicit RecordingMarks(std::set<int32_t> marked = {}) : marked_(std::move(marked)) {}

  bool IsDropPreferred(int32_t frame) override {
    queries.push_back(frame);
    if (onQuery) onQuery();
    return marked_.count(frame) != 0;
  }

  std::vector<int32_t> queries;
  std::function<void()> onQuery;  // runs inside every query, before it is answered

 private:
  std::set<int32_t> marked_;
};

}  // namespace cadence::test
