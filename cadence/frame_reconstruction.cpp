#include "frame_reconstruction.h"

#include "cycle.h"
#include "phase_table.h"
#include "row_copy.h"

namespace cadence {

void ReconstructFrame(const PhaseTable& phases, const FrameImage& out, int32_t frame,
                      bool fieldOrderSwapped, SourceFrameProvider& sources) {
  const bool woven = IsWoven(phases.PhaseAt(frame));
  const uint8_t* previous = woven ? sources.PictureAt(frame, -1) : nullptr;
  const uint8_t* current = sources.PictureAt(frame, 0);
  // A source the host could not give: without the current picture there is nothing to show
  // and the output stays as the host handed it; without the previous one the current picture
  // is shown whole, as when the frame before it is the frame itself.
  if (current == nullptr) return;
  if (previous == nullptr) previous = current;

  const size_t rowBytes = out.width > 0 ? static_cast<size_t>(out.width) * kBytesPerPixel : 0;
  const ptrdiff_t stride = static_cast<ptrdiff_t>(out.pitch) * kBytesPerPixel;
  if (!woven) {
    CopyRows(out.base, stride, current, stride, rowBytes, out.height);
    return;
  }
  // The even field is row 0, 2, ... of its picture, the odd field row 1, 3, ...
  const bool previousInOdd = PreviousFieldParity(fieldOrderSwapped) == 1;
  const uint8_t* evenSource = previousInOdd ? current : previous;
  const uint8_t* oddSource = previousInOdd ? previous : current;
  WeaveRows(out.base, evenSource, oddSource, stride, rowBytes, out.height);
}

}  // namespace cadence
