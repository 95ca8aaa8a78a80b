/*
 * Keeps a fixed ring of widened frames, where frame n sits in slot n modulo the slot count and
 * overwrites older frames.
 */
#include "cli/frame_window.h"

namespace cli {

FrameWindow::FrameWindow(const StreamFormat& format, int32_t slots)
    : converter_(format),
      slots_(slots),
      frameBytes_(format.FrameBytes()),
      storage_(frameBytes_ * static_cast<size_t>(slots)) {}

bool FrameWindow::Advance(FrameSource& source) {
  const uint8_t* stored = source.Next();
  if (stored == nullptr) return false;
  converter_.Widen(stored, storage_.data() + static_cast<size_t>(count_ % slots_) * frameBytes_);
  ++count_;
  return true;
}

const uint8_t* FrameWindow::Frame(int32_t frame) const {
  // There is no holding check here: with 3 slots, frame 1 and frame 4 share slot 1.
  return storage_.data() + static_cast<size_t>(frame % slots_) * frameBytes_;
}

}  // namespace cli
