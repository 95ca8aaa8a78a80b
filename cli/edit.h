// The editor's side of a run: the edit it holds open, as the plug-in's services see it. Both
// back-ends answer the plug-in from here, so that a service gives the same answer whichever
// of them asks.
#pragma once

#include <cstdint>
#include <vector>

#include "cli/frame_window.h"

namespace cli {

struct Edit {
  const FrameWindow* window = nullptr;
  int32_t currentFrame = 0;
  int32_t frameCount = 0;  // frames read so far; the whole clip once the stream has ended
  int32_t maxFrames = 0;   // what the host reports as the most frames an edit can hold
  const std::vector<bool>* dropPreferred = nullptr;  // by frame; frames past its end are unmarked
  int64_t missedFetches = 0;  // pictures asked for that the window no longer held

  // The picture of frame + offset. Never null: the frame before frame 0 is frame 0 itself,
  // and a frame the window no longer holds (which the plug-in never asks for) is answered
  // with the newest one, and counted.
  const uint8_t* SourcePicture(int32_t frame, int32_t offset);

  // Whether the user marked the frame as the one to leave out of its group.
  bool IsDropPreferred(int32_t frame) const;
};

}  // namespace cli
