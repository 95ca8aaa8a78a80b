// The edit velbrin-cli opens for a clip, held as the plug-in holds it: a phase table of the
// capacity velbrin-cli gives the plug-in, in the default pattern as opening the edit leaves
// it, with the clip's phases restored over its first entries. Which frames a 24 fps save
// writes is then the plug-in's own decision, asked as velbrin-cli asks it: the save starts at
// frame 0, so the windows of five run from frame 0 and the last may reach past the clip.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "cadence/phase_table.h"

namespace analysis {

class EditSave {
 public:
  EditSave(std::span<const uint8_t> phases, int32_t capacity);
  ~EditSave() { table_.Release(); }
  EditSave(const EditSave&) = delete;
  EditSave& operator=(const EditSave&) = delete;

  // Whether the save writes `frame` with the drop marks `marked` (by frame; frames past its
  // end unmarked).
  bool Kept(int32_t frame, const std::vector<bool>& marked) const;
  // The frame the save leaves out of the window of five from `first` when none of them is
  // marked; past the clip's end, nothing of the clip is left out there.
  int32_t DefaultDrop(int32_t first) const;

 private:
  cadence::PhaseTable table_;
};

}  // namespace analysis
