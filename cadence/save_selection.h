// Which frames go into a save at a reduced rate. The saved range is cut into groups of five
// from its first frame: at 24 fps one frame of each group is left out, at 12 two are
// written, both chosen by the group's phases and the host's drop marks; any other rate
// follows a fixed pattern over the positions in the group.
#pragma once

#include <cstdint>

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
bool IsFrameKept(int32_t saveIndex, int32_t frame, int32_t targetRate, FrameMarkProvider& marks);

}  // namespace cadence
