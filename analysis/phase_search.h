// The phases of a whole clip chosen at once. Between breaks the cadence runs 0, 1, 2, 3, 4,
// 0, ... one step a frame, so the search is a shortest path over the five phases of every
// frame, where following the cycle is free and every break costs: one noisy frame cannot
// buy a break, and a real one lands on the frame where the pictures say it is.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "analysis/field_measures.h"

namespace analysis {

struct SearchSettings {
  double breakCost = 2.0;     // in frames' worth of combing: a break must pay for itself
  double combWeight = 3.0;    // what a frame that plainly combs costs, in breaks' worth
  double repeatWeight = 1.0;  // weight of the repeated-field evidence against combing
  // And of a field repeated byte for byte, which only pulldown makes: more than combWeight.
  double exactRepeatWeight = 4.0;
  double combFloor = 0.5;    // combing below this (luma levels) is noise, not a mismatch
  double stillChange = 0.5;  // a mean field change below this is no motion at all
  // A mean change of a field's chroma below this is no change of colour: an encoding at DVD
  // rates stirs a still picture's chroma by a tenth of a level or so.
  double colourStill = 0.3;
  // A field repeats when it changed by less than this part of the other field's change: a
  // lossy encoding leaves a repeat of busy pictures with half the change of a new field,
  // while video's two fields change alike.
  double repeatRatio = 0.7;
  // The same where the phases found say the field repeats (the frame of phase 0 after one of
  // phase 4): a frame the encoder coded afresh, or noise, leaves such a repeat with up to
  // three quarters of the change of a new field, and the cadence around it tells the rest.
  double cadenceRepeatRatio = 0.85;
  // Where the frame is quiet, a field whose samples moved beyond noise in no smaller a part than
  // this of the other's is no repeat: a thin line creeping a row a frame lands on each field by
  // turns, and the edge of a small shape moving a fraction of a row a picture crosses a row
  // in one field while the other's moves a quarter as far or more, while an encoding stirs a
  // few samples of a repeated field, no more (at 320x240 up to a fourteenth of a moving field's).
  double quietRepeatRatio = 0.2;
  // Video moves both fields, frame after frame: samples of each beyond noise, where its weave
  // combs more than this times the frame as it stands or the mean change is below noise; or
  // a mean change of more than videoChange.
  double videoCombing = 2.5;
  double videoChange = 6.0;
  // Video's fields change alike, frame after frame: over five frames the least change of a
  // field at least this part of the frames' middle greatest change, where film's repeated
  // fields change by less than seven tenths of its new ones even through a lossy encoding.
  double alikeChange = 0.8;
  // Or the lesser change of each frame's two fields this part of the greater, in every place:
  // film's repeated fields through a lossy encoding come to less than nine tenths.
  double alikeFields = 0.92;
  // A still through a lossy encoding changes both fields alike, by a hundredth of a level or
  // two once its group of pictures settles: a drift of brightness or colour changes more.
  double driftChange = 0.03;
  // Below noise, a frame is video where either weave combs more than this times the frame as
  // it stands.
  double faintCombing = 1.5;
  // And 60i moves between its fields: the weave that pairs the last field before the frame with
  // its first combs no more than this times the frame as it stands, the other weave more than
  // interlacedApart times.
  double interlacedSpan = 1.2;
  double interlacedApart = 1.3;
  // Through a lossy encoding the repeats of busy film can look like video now and then: only a
  // stretch of this many frames or more is taken for video. Stretches without cadence of
  // namedRun frames or more are named in the report.
  int32_t videoRun = 10;
  // Video whose pictures hold is told over the frames this far either side: ten frames hold a
  // change between the fields of a frame in any film, on ones, twos or threes.
  size_t holdReach = 5;
  int32_t namedRun = 5;
  // A field repeats plainly where it moved less than this part of the other field: a repeat
  // through a lossy encoding (a fine tilt through MPEG-2 leaves some with two fifths), never a
  // new field. Where such repeats keep the 3:2 rhythm for pinReach frames either side, every
  // other place of a repeat at least leaning the same way (below repeatRatio), they say the
  // cadence whatever the combing says.
  double plainRepeatRatio = 0.45;
  int32_t pinReach = 7;
  double closeMargin = 0.5;  // frames whose runner-up is nearer than this are close calls
  // A break moves by a frame, within closeMargin of the search's cost, where that frame's
  // combing above the whole pictures around it drops by more than this part of their combing.
  double moveGain = 0.05;
  // The phase table velbrin-cli gives the plug-in (--max-frames): past the clip's end a save
  // goes by the entries there.
  int32_t editCapacity = 1 << 20;
  // A picture combs where it combs more than this many times the whole pictures around it
  // (WholeCombing), above the floor.
  double combedOverWhole = 4.0;
  // The field order the clip's stream declares (its header), if any: it decides where the
  // pictures explain both orders alike, the confidence below declaredOrderBelow (video, stills
  // and noise, whose weaves tell little; a field out of step through a lossy encoding).
  std::optional<bool> declaredFieldOrderSwapped;
  double declaredOrderBelow = 0.1;
};

enum class FrameKind : uint8_t {
  kFilm,   // fields repeat in the 3:2 rhythm, or nothing tells otherwise
  kStill,  // nothing moves: every phase gives the same picture
  kVideo,  // moves in every field with no repeats: 30 pictures a second, no cadence
};

struct FrameRun {
  int32_t first = 0;
  int32_t count = 0;
  FrameKind kind = FrameKind::kFilm;
  // Video a field out of step (each frame the second field of one picture and the first of the
  // next): each frame is woven with the field before where that makes it whole.
  bool outOfStep = false;
};

struct PhaseChoice {
  bool fieldOrderSwapped = false;   // the plug-in's flag: previous frame's field in odd rows
  double fieldOrderConfidence = 0;  // 0 when both orders explain the clip equally, up to 1
  bool fieldOrderDeclared = false;  // the stream's declared order decided, not the pictures
  std::vector<uint8_t> phases;      // one per frame, 0 to 4
  std::vector<uint8_t> pathPhases;  // the cheapest path's, before breaks moved by their combing
  std::vector<double> margins;      // per frame: extra cost of the best path with another phase
  std::vector<int32_t> breaks;      // frames whose phase does not continue the frame before
  std::vector<int32_t> closeCalls;  // frames whose margin is below SearchSettings::closeMargin
  std::vector<FrameRun> runsWithoutCadence;  // still and video stretches of five frames or more
};

// The combing of a whole picture differs from clip to clip: per frame, the median over the
// frames around it (kWholeReach each side) of the better of the two pictures each frame can give.
constexpr size_t kWholeReach = 10;
std::vector<double> WholeCombing(std::span<const FrameMeasures> measures, bool fieldOrderSwapped);

// A cut: both fields of frame `f` changed kCutJump times more than the frame before moved.
constexpr double kCutJump = 4.0;
bool CutAt(std::span<const FrameMeasures> measures, size_t f);

// Frame `f` all but repeats the frame before, between frames that change: its change is below a
// part of the lesser of theirs, and it moves no sample beyond noise or, where the frames around
// it move many (busy pictures, whose held frame an encoding stirs here and there), less than a
// part of what they move. The frame shows the picture before it again.
bool ShowsAgainBetween(std::span<const FrameMeasures> measures, size_t f);

// What frame `frame` costs at `phase` in the given field order: the combing of the picture
// the plug-in would make, relative to the other choice, and how well the fields that this
// phase says are repeats match the previous frame's.
double PhaseCost(const FrameMeasures& m, bool fieldOrderSwapped, int32_t phase,
                 const SearchSettings& settings);

// Frames where the combing measure misleads: fields repeat plainly in the 3:2 rhythm all around,
// yet the combing would have another cadence. A fine pattern scrolled a row a picture combs as a
// whole picture and weaves with its neighbour's field into a clean, line-doubled frame; there
// the repeats alone tell the cadence.
std::vector<bool> CombingMisleads(std::span<const FrameMeasures> measures, bool fieldOrderSwapped,
                                  const SearchSettings& settings = {});

PhaseChoice ChoosePhases(std::span<const FrameMeasures> measures,
                         const SearchSettings& settings = {});

// Where a search takes up a clip whose earlier frames are decided: a clip searched as it
// streams past, a stretch at a time. The frames of the measures before `frame` are there to
// be looked at, not decided again; the path goes on from `frame`'s phases.
struct SearchStart {
  bool fieldOrderSwapped = false;
  int32_t frame = -1;     // the last decided frame of the measures given; -1: none is
  uint8_t pathPhase = 0;  // its phase on the cheapest path
  uint8_t phase = 0;      // its phase once the breaks were moved
};

// The same search in the field order given, going on from the start's frame: the phases of
// the frames after it are the ones the whole clip's search would choose, as far as what
// comes after the last measures cannot change them. The choice's phases, path phases and
// margins up to the start's frame are its own; breaks, close calls and field-order
// confidence count only the frames after it.
PhaseChoice ChoosePhases(std::span<const FrameMeasures> measures, const SearchStart& start,
                         const SearchSettings& settings = {});

}  // namespace analysis
