/*
 * Answers the plug-in's picture and drop-mark queries from the frame window and mark vector the
 * edit points at.
 */
#include "cli/edit.h"

namespace cli {

const uint8_t* Edit::SourcePicture(int32_t frame, int32_t offset) {
  int32_t wanted = frame + offset;
  if (wanted < 0) wanted = 0;
  if (!window->Holds(wanted)) {
    ++missedFetches;
    // The newest frame read, for example 41 after 42 reads.
    wanted = window->Count() - 1;
  }
  return window->Frame(wanted);
}

bool Edit::IsDropPreferred(int32_t frame) const {
  const std::vector<bool>& marks = *dropPreferred;
  return frame >= 0 && static_cast<size_t>(frame) < marks.size() &&
         marks[static_cast<size_t>(frame)];
}

}  // namespace cli
