#include "phase_commands.h"

#include "mod5.h"
#include "phase_table.h"

namespace cadence {
namespace {

// The table's entries [begin, end), with both ends pulled into the table.
struct EntryRange {
  int32_t begin;
  int32_t end;
};

EntryRange Clamped(int32_t begin, int32_t end) {
  const int32_t capacity = phaseTable.capacity;
  begin = begin < 0 ? 0 : (begin > capacity ? capacity : begin);
  end = end < begin ? begin : (end > capacity ? capacity : end);
  return {begin, end};
}

// Entries of the range get i - currentFrame, taken into 0..4.
void WriteCycle(EntryRange range, int32_t currentFrame) {
  int32_t phase = Mod5(Mod5(range.begin) - Mod5(currentFrame));
  for (int32_t i = range.begin; i < range.end; ++i) {
    phaseTable.entries[i] = static_cast<uint8_t>(phase);
    phase = phase == kCadenceLength - 1 ? 0 : phase + 1;
  }
}

void Shift(EntryRange range, int32_t step) {
  for (int32_t i = range.begin; i < range.end; ++i)
    phaseTable.entries[i] = static_cast<uint8_t>(Mod5(phaseTable.entries[i] + step));
}

}  // namespace

void RestartCycleAt(int32_t currentFrame, bool ctrlHeld) {
  WriteCycle(Clamped(currentFrame, phaseTable.capacity), currentFrame);
  if (ctrlHeld) WriteCycle(Clamped(0, currentFrame), currentFrame);
}

void ShiftPhasesFrom(int32_t currentFrame, int32_t step, bool ctrlHeld) {
  step = Mod5(step);
  Shift(Clamped(currentFrame, phaseTable.capacity), step);
  if (ctrlHeld) Shift(Clamped(0, currentFrame), step);
}

}  // namespace cadence
