// A plan: everything a later run needs to render a clip as an analysis found it (the field
// order, the phase of every frame, the frames marked to drop), kept in a small text file that
// a user can read and edit before rendering:
//
//   velbrin-plan 1
//   frames 452
//   field-order tff
//   phase 0 3
//   phase 17 0
//   drop-preferred 2,7,40-45
//
// Each "phase F P" gives frame F phase P; the frames after it follow the cycle (P + 1 mod 5,
// ...) up to the next such line. Lines starting with '#' and empty lines are comments.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cli {

struct Plan {
  int32_t frames = 0;
  bool fieldOrderSwapped = false;  // the plug-in's flag: set for a clip whose top field is first
  std::vector<uint8_t> phases;     // one per frame, 0 to 4
  std::vector<int32_t> dropMarks;  // ascending, each inside the clip

  bool operator==(const Plan&) const = default;
};

std::string PlanText(const Plan& plan);

// Throws CliError, naming `name` and the line, for anything but a plan of this version for a
// clip of 1 to `mostFrames` frames, every frame with its phase.
Plan ParsePlan(const std::string& text, const std::string& name, int32_t mostFrames);

// The file, read no further than a plan of `mostFrames` frames can reach.
Plan ReadPlanFile(const std::string& path, int32_t mostFrames);

}  // namespace cli
