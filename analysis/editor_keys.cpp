/*
 * Turns a clip's per-frame phases into the editor key presses that set them, in the order the
 * shifts are reported, and names each key for display.
 */
#include "analysis/editor_keys.h"

#include "cadence/cycle.h"
#include "cadence/phase_shifts.h"

namespace analysis {

std::vector<KeyPress> KeysForPhases(std::span<const uint8_t> phases) {
  std::vector<KeyPress> keys;
  cadence::ShiftsForPhases(phases, [&](int32_t frame, int32_t step) {
    // A step equal to kStepForward becomes Insert; every other step becomes Delete.
    keys.push_back(
        {frame, step == cadence::kStepForward ? EditorKey::kInsert : EditorKey::kDelete});
  });
  return keys;
}

const char* KeyName(EditorKey key) { return key == EditorKey::kInsert ? "Insert" : "Delete"; }

}  // namespace analysis
