// Builds an output frame from the source by its phase: phases 0 and 1 are woven from a
// field of the previous source frame and the other field of the current one; every other
// phase (2 to 4, or any larger restored byte) is the current source frame as it stands.
#pragma once

#include <cstdint>

#include "frame_image.h"
#include "phase_table.h"

namespace cadence {

// Fills width x 6 bytes of each of the output's rows and nothing else. The phase is looked
// up first; a woven frame fetches offset -1, then offset 0; any other frame only offset 0.
// `fieldOrderSwapped` clear takes the even rows from the previous frame, set the odd rows.
// A negative width copies no bytes (the pictures are still fetched). A null current picture
// leaves the output untouched; a null previous one makes a woven frame the current picture.
void ReconstructFrame(const PhaseTable& phases, const FrameImage& out, int32_t frame,
                      bool fieldOrderSwapped, SourceFrameProvider& sources);

}  // namespace cadence
