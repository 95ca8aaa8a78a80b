// What one frame tells about its place in the cadence, measured on luma against the frame
// before it: how much each picture the plug-in could make of the frame combs, and how much
// each field changed. A few numbers a frame, so a whole clip's worth is kept cheaply.
#pragma once

#include "analysis/luma_plane.h"
#include "cadence/cycle.h"

namespace analysis {

struct FrameMeasures {
  // All in 8-bit luma levels, whatever the depth of the clip.
  // Combing, as the mean over the picture of how far each row stands out from both of its
  // neighbours in the same direction: of the frame as it stands (what phases 2 to 4 show),
  // and of the frame woven with the previous one (phases 0 and 1) with the previous frame's
  // field in the even rows ([0], the field-order flag clear) or in the odd rows ([1], set).
  double combAsIs = 0;
  double combWoven[2] = {0, 0};
  // Mean absolute difference of the even and the odd field to the same field of the
  // previous frame: near zero for a field that the pulldown repeated, or for no motion.
  double evenChange = 0;
  double oddChange = 0;
};

inline double FieldChange(const FrameMeasures& m, int32_t parity) {
  return parity == 0 ? m.evenChange : m.oddChange;
}

// The combing of the picture the plug-in makes of the frame: woven with the frame before, or
// as it stands.
inline double CombShown(const FrameMeasures& m, bool fieldOrderSwapped, bool woven) {
  return woven ? m.combWoven[cadence::PreviousFieldParity(fieldOrderSwapped)] : m.combAsIs;
}

// `previous` and `current` have the same size and depth; the first frame of a clip is measured
// against itself. For uint8_t and uint16_t samples.
template <typename Sample>
FrameMeasures MeasureFrame(const LumaPlane<Sample>& previous, const LumaPlane<Sample>& current);

}  // namespace analysis
