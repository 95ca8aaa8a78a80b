// The rules of the five-frame cycle that every user of the phases goes by: which phases are
// woven, how the cycle runs on from one frame to the next, which field a weave takes from the
// frame before, and which frame of a group a save at 24 fps leaves out when nothing is marked.
// Constant expressions with no storage, so that the plug-in, velbrin-cli and the analysis all
// ask the same code.
#pragma once

#include <cstdint>

#include "mod5.h"

namespace cadence {

// Phases 0 and 1 are woven from the frame before and the frame itself; every other value,
// 2 to 4 or any byte a project may restore, is shown as it stands.
constexpr bool IsWoven(int32_t phase) { return phase < 2; }

// The phase the cycle gives the frame after one of `phase`, and the one before.
constexpr int32_t NextPhase(int32_t phase) { return Mod5(phase + 1); }
constexpr int32_t PreviousPhase(int32_t phase) { return Mod5(phase + kCadenceLength - 1); }

// The rows a weave takes from the frame before: the even ones (0) with the field-order flag
// clear, the odd ones (1) with it set. The other rows come from the frame itself.
constexpr int32_t PreviousFieldParity(bool fieldOrderSwapped) { return fieldOrderSwapped ? 1 : 0; }

// The position (0..4) of a group that a save at 24 fps leaves out when none of its frames is
// marked: the first that holds the group's greatest phase, 0 when all are 0. `phaseAt(i)`
// gives the phase of the group's frame i, compared as a plain number.
template <typename PhaseAt>
constexpr int32_t PeakPosition(PhaseAt phaseAt) {
  int32_t peak = 0;
  int32_t highest = 0;
  for (int32_t i = 0; i < kCadenceLength; ++i) {
    const int32_t phase = phaseAt(i);
    if (phase > highest) {
      highest = phase;
      peak = i;
    }
  }
  return peak;
}

// The editing commands' steps: one forward, or one back, which is four forward.
constexpr int32_t kStepForward = 1;
constexpr int32_t kStepBack = kCadenceLength - 1;

}  // namespace cadence
