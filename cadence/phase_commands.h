// The user's corrections of the cadence at the frame on show. With Ctrl held, each also
// rewrites the frames before the current one, so that the whole table follows.
#pragma once

#include <cstdint>

#include "phase_table.h"

namespace cadence {

// The current frame gets phase 0 and the frames after it 1, 2, 3, 4, 0, ... to the end of
// the table; with ctrlHeld the frames before it continue the same cycle backwards.
void RestartCycleAt(PhaseTable& table, int32_t currentFrame, bool ctrlHeld);

// Every phase from the current frame to the end goes `step` forward modulo 5 (1 forward,
// 4 back); with ctrlHeld the frames before it too. Restored bytes above 4 come back to 0..4.
void ShiftPhasesFrom(PhaseTable& table, int32_t currentFrame, int32_t step, bool ctrlHeld);

// Only the table's own entries are written, whatever the current frame: a frame before 0
// counts as lying before the whole table, one past the end as lying after it. So a
// negative frame restarts or shifts the whole table from there, and Ctrl past the end
// rewrites it all.

}  // namespace cadence
