// What one frame tells about its place in the cadence, measured on luma against the frame
// before it: how much each picture the plug-in could make of the frame combs, and how much
// each field changed. A few numbers a frame, so a whole clip's worth is kept cheaply.
#pragma once

#include <array>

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
  // The part (0 to 1) of the samples of the even and the odd field that moved by more than
  // noise: a small object that moves over a still ground stirs the mean change too little
  // to tell from noise, but its samples move well clear of it, and a repeated field's do not.
  double evenMoved = 0;
  double oddMoved = 0;
  // Mean absolute difference of the chroma of each field to the frame before, the larger of
  // the two planes' (levels of 8 bits; 0 for greyscale): a picture whose colours change while
  // its luma stands still (a hue that turns) moves only here.
  double colourChange[2] = {0, 0};
};

inline double FieldChange(const FrameMeasures& m, int32_t parity) {
  return parity == 0 ? m.evenChange : m.oddChange;
}

inline double FieldMoved(const FrameMeasures& m, int32_t parity) {
  return parity == 0 ? m.evenMoved : m.oddMoved;
}

// How much each field moved, in whichever measure tells the fields apart the more: the part
// of the samples that moved (a small object over a still ground, whose repeated field moves
// nowhere even through a lossy encoding), or the mean change (busy pictures through a lossy
// encoding, whose repeated field is stirred everywhere but less; a fade, which moves every
// sample a little). `moving` is false where neither shows motion: every phase gives the same
// picture.
struct FieldMotion {
  double even = 0;
  double odd = 0;
  bool moving = false;
  bool exact = false;  // one field exactly as in the frame before while the other moved
  double Of(int32_t parity) const { return parity == 0 ? even : odd; }
  double Most() const { return even > odd ? even : odd; }
  double Least() const { return even < odd ? even : odd; }
};

// Below this part of a field's samples (some 9 of a 720x480 frame's), none moved: an encoding
// at DVD rates moves none that far where the picture stands still, and a small shape creeping a
// fraction of a row a picture moves some 25.
constexpr double kMovedFloor = 5e-5;

// Beyond this part of a field's samples (some 35 of a 720x480 frame's), the picture changed:
// an encoding that starts a new group of pictures stirs a held one's samples less far.
constexpr double kChangedFloor = 2e-4;

// `stillChange`: the mean change (luma levels) below which a field did not move.
inline FieldMotion MotionOf(const FrameMeasures& m, double stillChange) {
  FieldMotion motion;
  const FieldMotion moved{m.evenMoved, m.oddMoved, true, false};
  const FieldMotion change{m.evenChange, m.oddChange, true, false};
  const bool byMoved = moved.Most() > kMovedFloor;
  const bool byChange = change.Most() > stillChange;
  if (byMoved && byChange)
    motion = moved.Least() * change.Most() < change.Least() * moved.Most() ? moved : change;
  else if (byMoved)
    motion = moved;
  else if (byChange)
    motion = change;
  else if ((m.evenChange == 0) != (m.oddChange == 0) && moved.Most() > 0)
    // Too few samples moved to tell from noise, but the other field is the same byte for byte:
    // only a picture that stands still, or pulldown, leaves a field so, and this one moved (a
    // small shape creeping a fraction of a row a picture).
    motion = moved;
  else if (const FieldMotion any{m.evenChange + m.colourChange[0], m.oddChange + m.colourChange[1],
                                 true, false};
           (any.even == 0) != (any.odd == 0))
    // The same where nothing moved but by a level here and there, or in colour alone (a still
    // whose hue turns slowly): a field as it was, luma and chroma, beside one that changed at
    // all.
    motion = any;
  motion.exact = motion.moving && (m.evenChange == 0 || m.oddChange == 0);
  return motion;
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

// The mean change of a chroma plane's even and odd rows, which belong to the even and the odd
// field in every sampling (in 4:2:0 chroma rows alternate between the fields), in levels of 8
// bits. The planes are held as luma is.
template <typename Sample>
std::array<double, 2> ColourChange(const LumaPlane<Sample>& previous,
                                   const LumaPlane<Sample>& current);

}  // namespace analysis
