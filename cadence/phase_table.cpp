#include "phase_table.h"

#include <cstring>

#include "mod5.h"
#include "table_storage.h"

namespace cadence {

constinit PhaseTable phaseTable = {nullptr, 0};
constinit int32_t tableInUse = 0;

void AllocatePhases(int32_t capacity) {
  ReleasePhases();
  if (capacity <= 0) return;
  uint8_t* storage = AcquireTableStorage(capacity);
  if (storage == nullptr) return;
  phaseTable = {storage, capacity};
}

void ReleasePhases() {
  if (phaseTable.entries != nullptr) ReturnTableStorage(phaseTable.entries);
  phaseTable = {nullptr, 0};
}

int32_t PhaseAt(int32_t frame) {
  const PhaseTable& t = phaseTable;
  if (frame < 0) {
    // Before the table, frame 0's cycle continues backwards, as frames past the end
    // continue the last one's; with no table, as the default pattern would.
    const int32_t first = t.capacity > 0 ? Mod5(t.entries[0]) : 0;
    return Mod5(first + kCadenceLength + frame % kCadenceLength);
  }
  if (frame < t.capacity) return t.entries[frame];
  // With no table, frame -1 of the default pattern (phase 4) stands in for the last entry,
  // so every frame gets frame mod 5.
  const int32_t last = t.capacity > 0 ? t.entries[t.capacity - 1] : kCadenceLength - 1;
  const int32_t stepsPast = Mod5(frame - t.capacity);
  return Mod5(last + stepsPast + 1);
}

void ResetPhases() {
  uint8_t phase = 0;
  for (int32_t i = 0; i < phaseTable.capacity; ++i) {
    phaseTable.entries[i] = phase;
    phase = phase == kCadenceLength - 1 ? 0 : phase + 1;
  }
}

int32_t StorePhases(int32_t count, uint8_t* block) {
  if (count < 0) count = 0;
  if (count > phaseTable.capacity) count = phaseTable.capacity;
  if (block != nullptr && count > 0)
    std::memcpy(block, phaseTable.entries, static_cast<size_t>(count));
  return count;
}

void RestorePhases(const uint8_t* block, uint32_t length) {
  tableInUse = 1;
  const uint32_t fits = static_cast<uint32_t>(phaseTable.capacity);
  if (length > fits) length = fits;
  if (block != nullptr && length > 0) std::memcpy(phaseTable.entries, block, length);
}

}  // namespace cadence
