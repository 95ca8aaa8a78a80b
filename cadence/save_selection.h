// Which frames go into a save at a reduced rate. The saved range is cut into groups of five
// from its first frame: at 24 fps one frame of each group is left out, at 12 two are
// written, both chosen by the group's phases and the host's drop marks; any other rate
// follows a fixed pattern over the positions in the group.
#pragma once

#include <cstdint>

#include "mod5.h"
#include "phase_table.h"

namespace cadence {

// The host's per-frame `dropPreferred` marks. Asked afresh each time, never remembered.
class FrameMarkProvider {
 public:
  virtual bool IsDropPreferred(int32_t frame) = 0;

 protected:
  ~FrameMarkProvider() = default;
};

// True when the frame is written. `saveIndex` is the frame's ordinal in the saved range,
// `frame` its number in the edit; `targetRate` is frames per second against a source of 30,
// with 5 x targetRate within 32 bits. Marks are asked only about the frame's group, in the
// order that the rate's choice needs them, and only at 24 and 12.
bool IsFrameKept(const PhaseTable& phases, int32_t saveIndex, int32_t frame, int32_t targetRate,
                 FrameMarkProvider& marks);

// At a rate other than 24 and 12: whether position 0..4 of a group is written. From a whole
// source rate up every position gets its own output frame; answering that first keeps the
// products within 32 bits whatever rate the host sends.
constexpr bool IsPositionKeptAtFixedRate(int32_t position, int32_t targetRate) {
  constexpr int32_t kSourceRate = 30;
  if (targetRate >= kSourceRate || targetRate <= -kSourceRate) return true;
  return position * targetRate / kSourceRate != (position + 1) * targetRate / kSourceRate;
}

// The rates at which the group's phases and the host's marks choose the frames: the film's
// 24 pictures a second, and every other one of them at 12.
constexpr bool FollowsCadence(int32_t targetRate) { return targetRate == 24 || targetRate == 12; }

// How many frames of each group of five a save at `targetRate` writes, whatever the phases
// and marks: for a host that must know the output's rate before the first decision.
constexpr int32_t KeptFramesPerGroup(int32_t targetRate) {
  if (targetRate == 24) return kCadenceLength - 1;
  if (targetRate == 12) return 2;
  int32_t kept = 0;
  for (int32_t position = 0; position < kCadenceLength; ++position)
    kept += IsPositionKeptAtFixedRate(position, targetRate) ? 1 : 0;
  return kept;
}

}  // namespace cadence
