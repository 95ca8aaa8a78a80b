#include "analysis/editor_keys.h"

namespace analysis {

std::vector<KeyPress> KeysForPhases(std::span<const uint8_t> phases) {
  std::vector<KeyPress> keys;
  // The phase the editor's table holds at a frame where no key has acted yet: the default
  // pattern at frame 0, and after that the cycle of the frame before, shifted or not.
  int32_t held = 0;
  for (size_t f = 0; f < phases.size(); ++f) {
    const int32_t want = phases[f] % 5;
    const int32_t step = (want - held + 5) % 5;
    const int32_t frame = static_cast<int32_t>(f);
    if (step <= 2) {
      for (int32_t i = 0; i < step; ++i) keys.push_back({frame, EditorKey::kInsert});
    } else {
      for (int32_t i = step; i < 5; ++i) keys.push_back({frame, EditorKey::kDelete});
    }
    held = (want + 1) % 5;
  }
  return keys;
}

const char* KeyName(EditorKey key) { return key == EditorKey::kInsert ? "Insert" : "Delete"; }

}  // namespace analysis
