/*
 * Carries out the two phase-editing commands on the table: one writes a fresh cycle counted from
 * the current frame, the other turns the stored phases by a step modulo 5. Each first clamps its
 * range into the table, so only existing entries are written. It then acts from the current frame
 * to the end, and with Ctrl also on entries 0 up to the current frame.
 */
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

EntryRange Clamped(const PhaseTable& table, int32_t begin, int32_t end) {
  const int32_t capacity = table.Capacity();
  // A frame past the end gives an empty range; a negative frame gives a range that starts at 0.
  begin = begin < 0 ? 0 : (begin > capacity ? capacity : begin);
  end = end < begin ? begin : (end > capacity ? capacity : end);
  return {begin, end};
}

// Entries of the range get i - currentFrame, taken into 0..4.
void WriteCycle(PhaseTable& table, EntryRange range, int32_t currentFrame) {
  // Each operand is reduced before subtracting, so extreme frames cannot overflow. For example,
  // begin 0 and currentFrame 7 start at phase 3, which puts phase 0 on entries 2 and 7.
  int32_t phase = Mod5(Mod5(range.begin) - Mod5(currentFrame));
  for (int32_t i = range.begin; i < range.end; ++i) {
    table.Entries()[i] = static_cast<uint8_t>(phase);
    phase = phase == kCadenceLength - 1 ? 0 : phase + 1;
  }
}

void Shift(PhaseTable& table, EntryRange range, int32_t step) {
  uint8_t* entries = table.Entries();
  for (int32_t i = range.begin; i < range.end; ++i)
    entries[i] = static_cast<uint8_t>(Mod5(entries[i] + step));
}

}  // namespace

void RestartCycleAt(PhaseTable& table, int32_t currentFrame, bool ctrlHeld) {
  WriteCycle(table, Clamped(table, currentFrame, table.Capacity()), currentFrame);
  if (ctrlHeld) WriteCycle(table, Clamped(table, 0, currentFrame), currentFrame);
}

void ShiftPhasesFrom(PhaseTable& table, int32_t currentFrame, int32_t step, bool ctrlHeld) {
  // Reduces any step to 0..4, so a negative step also turns phases forward modulo 5.
  step = Mod5(step);
  Shift(table, Clamped(table, currentFrame, table.Capacity()), step);
  if (ctrlHeld) Shift(table, Clamped(table, 0, currentFrame), step);
}

}  // namespace cadence
