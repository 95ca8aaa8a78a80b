#include "phase_table.h"

#include <cstring>

#include "mod5.h"
#include "table_storage.h"

namespace cadence {

void PhaseTable::Allocate(int32_t capacity) {
  Release();
  if (capacity <= 0) return;
  uint8_t* storage = AcquireTableStorage(capacity);
  if (storage == nullptr) return;
  entries_ = storage;
  capacity_ = capacity;
}

void PhaseTable::Release() {
  if (entries_ != nullptr) ReturnTableStorage(entries_);
  entries_ = nullptr;
  capacity_ = 0;
}

int32_t PhaseTable::PhaseAt(int32_t frame) const {
  if (frame < 0) {
    // Before the table, frame 0's cycle continues backwards, as frames past the end
    // continue the last one's; with no table, as the default pattern would.
    const int32_t first = capacity_ > 0 ? Mod5(entries_[0]) : 0;
    return Mod5(first + kCadenceLength + frame % kCadenceLength);
  }
  if (frame < capacity_) return entries_[frame];
  // With no table, frame -1 of the default pattern (phase 4) stands in for the last entry,
  // so every frame gets frame mod 5.
  const int32_t last = capacity_ > 0 ? entries_[capacity_ - 1] : kCadenceLength - 1;
  const int32_t stepsPast = Mod5(frame - capacity_);
  return Mod5(last + stepsPast + 1);
}

void PhaseTable::Reset() {
  uint8_t phase = 0;
  for (int32_t i = 0; i < capacity_; ++i) {
    entries_[i] = phase;
    phase = phase == kCadenceLength - 1 ? 0 : phase + 1;
  }
}

int32_t PhaseTable::Store(int32_t count, uint8_t* block) const {
  if (count < 0) count = 0;
  if (count > capacity_) count = capacity_;
  if (block != nullptr && count > 0) std::memcpy(block, entries_, static_cast<size_t>(count));
  return count;
}

void PhaseTable::Restore(const uint8_t* block, uint32_t length) {
  const uint32_t fits = static_cast<uint32_t>(capacity_);
  if (length > fits) length = fits;
  if (block != nullptr && length > 0) std::memcpy(entries_, block, length);
}

}  // namespace cadence
