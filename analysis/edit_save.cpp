#include "analysis/edit_save.h"

#include <algorithm>

#include "cadence/mod5.h"
#include "cadence/save_selection.h"

namespace analysis {
namespace {

constexpr int32_t kSaveRate = 24;

class Marks final : public cadence::FrameMarkProvider {
 public:
  explicit Marks(const std::vector<bool>* marked) : marked_(marked) {}
  bool IsDropPreferred(int32_t frame) override {
    return marked_ != nullptr && frame >= 0 && static_cast<size_t>(frame) < marked_->size() &&
           (*marked_)[static_cast<size_t>(frame)];
  }

 private:
  const std::vector<bool>* marked_;
};

}  // namespace

EditSave::EditSave(std::span<const uint8_t> phases, int32_t capacity) {
  // A save asks about no frame past the last window the clip reaches into, and the table's
  // entries there hold the default pattern whatever the capacity beyond them: a table that
  // ends after that window decides alike.
  const auto frames = static_cast<int32_t>(phases.size());
  table_.Allocate(std::min(capacity, frames + cadence::kCadenceLength));
  table_.Reset();
  table_.Restore(phases.data(), static_cast<uint32_t>(phases.size()));
}

bool EditSave::Kept(int32_t frame, const std::vector<bool>& marked) const {
  Marks marks(&marked);
  return cadence::IsFrameKept(table_, frame, frame, kSaveRate, marks);
}

int32_t EditSave::DefaultDrop(int32_t first) const {
  Marks none(nullptr);
  for (int32_t f = first; f < first + cadence::kCadenceLength; ++f)
    if (!cadence::IsFrameKept(table_, f, f, kSaveRate, none)) return f;
  return first;  // not reached: a window of five always leaves one out at 24
}

}  // namespace analysis
