// The keys that give an edit a phase sequence in the editor, starting from the phases it has
// when the edit is opened (frame f at f mod 5): the shifts of cadence/phase_shifts.h, each one
// press of Insert (a step forward) or Delete (a step back) at its frame.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace analysis {

enum class EditorKey : uint8_t { kInsert, kDelete };

struct KeyPress {
  int32_t frame = 0;
  EditorKey key = EditorKey::kInsert;
};

// Presses in the order to give them; none where the default pattern already holds.
std::vector<KeyPress> KeysForPhases(std::span<const uint8_t> phases);

// "Insert" or "Delete".
const char* KeyName(EditorKey key);

}  // namespace analysis
