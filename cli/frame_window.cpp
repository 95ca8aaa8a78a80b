#include "cli/frame_window.h"

namespace cli {

FrameWindow::FrameWindow(size_t frameBytes, int32_t slots)
    : slots_(slots), frameBytes_(frameBytes), storage_(frameBytes * static_cast<size_t>(slots)) {}

bool FrameWindow::Advance(FrameSource& source) {
  const size_t slot = static_cast<size_t>(count_ % slots_);
  if (!source.Next(storage_.data() + slot * frameBytes_)) return false;
  ++count_;
  return true;
}

const uint8_t* FrameWindow::Frame(int32_t frame) const {
  return storage_.data() + static_cast<size_t>(frame % slots_) * frameBytes_;
}

}  // namespace cli
