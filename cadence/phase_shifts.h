// The editing commands run backwards: the shifts that give a table in the default pattern
// (frame f at f mod 5, as an edit opens) a sequence of phases. Between breaks the cycle runs
// on by itself, so each frame where it breaks needs one turn of everything from there on to
// the end, which ShiftPhasesFrom without Ctrl makes: at most two steps forward or two back.
#pragma once

#include <cstdint>
#include <span>

#include "cycle.h"
#include "mod5.h"

namespace cadence {

// Calls `shift(frame, step)` once for every ShiftPhasesFrom(table, frame, step, false) to run,
// in order, with step kStepForward or kStepBack; none where the default pattern already holds.
// Phases above 4 are taken modulo 5, as a shift takes them.
template <typename Shift>
constexpr void ShiftsForPhases(std::span<const uint8_t> phases, Shift shift) {
  // The phase the table holds at a frame where no shift has acted yet: the default pattern at
  // frame 0, and after that the cycle of the frame before, shifted or not.
  int32_t held = 0;
  for (size_t f = 0; f < phases.size(); ++f) {
    const int32_t want = Mod5(phases[f]);
    const int32_t forward = Mod5(want - held);
    const auto frame = static_cast<int32_t>(f);
    if (forward <= 2) {
      for (int32_t i = 0; i < forward; ++i) shift(frame, kStepForward);
    } else {
      for (int32_t i = forward; i < kCadenceLength; ++i) shift(frame, kStepBack);
    }
    held = NextPhase(want);
  }
}

}  // namespace cadence
