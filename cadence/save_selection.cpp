#include "save_selection.h"

#include "cycle.h"
#include "mod5.h"
#include "phase_table.h"

namespace cadence {
namespace {

// The position left out at 24 when nothing is marked.
int32_t PeakOfGroup(const PhaseTable& phases, int32_t group) {
  return PeakPosition([&](int32_t i) { return phases.PhaseAt(FrameAt(group, i)); });
}

// At 24: the first marked frame of the group is left out, else the peak.
int32_t DroppedPosition(int32_t group, int32_t peak, FrameMarkProvider& marks) {
  for (int32_t i = 0; i < kCadenceLength; ++i)
    if (marks.IsDropPreferred(FrameAt(group, i))) return i;
  return peak;
}

// At 12: a marked choice gives way to the last unmarked position of the group that is not
// the other choice; with none, it stays.
int32_t SettleChoice(int32_t group, int32_t choice, int32_t other, FrameMarkProvider& marks) {
  if (!marks.IsDropPreferred(FrameAt(group, choice))) return choice;
  int32_t settled = choice;
  for (int32_t k = 0; k < kCadenceLength; ++k)
    if (!marks.IsDropPreferred(FrameAt(group, k)) && k != settled && k != other) settled = k;
  return settled;
}

}  // namespace

bool IsFrameKept(const PhaseTable& phases, int32_t saveIndex, int32_t frame, int32_t targetRate,
                 FrameMarkProvider& marks) {
  int32_t position = Mod5(saveIndex);
  if (frame < position) position = 0;  // a group never starts before frame 0
  const int32_t group = frame - position;

  if (targetRate != 24 && targetRate != 12) return IsPositionKeptAtFixedRate(position, targetRate);

  const int32_t peak = PeakOfGroup(phases, group);
  if (targetRate == 24) return position != DroppedPosition(group, peak, marks);

  const int32_t firstChoice = Mod5(peak + 1);
  const int32_t secondChoice = Mod5(peak + 3);
  const int32_t e = SettleChoice(group, firstChoice, secondChoice, marks);
  const int32_t f = SettleChoice(group, secondChoice, e, marks);
  return position == e || position == f;
}

}  // namespace cadence
