#include "analysis/phase_search.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <vector>

#include "cadence/cycle.h"

namespace analysis {
namespace {

using Costs = std::array<double, cadence::kCadenceLength>;

// Costs closer than this are a tie, whichever way the rounding of a long sum fell: a search
// over part of a clip must break ties as the whole clip's does.
constexpr double kTie = 1e-9;

// Minimum-cost paths over the phases of every frame: forward[n][p] is the cheapest way to
// reach frame n at phase p, backward[n][p] the cheapest way on from there to the end (not
// counting frame n itself), less the cheapest of the five.
struct Paths {
  std::vector<Costs> frame;
  std::vector<Costs> forward;
  std::vector<Costs> backward;
  std::vector<bool> combingMisleads;  // per frame: its combing was not counted (CombingMisleads)
  std::vector<bool> outOfStep;        // per frame: video a field out of step (OutOfStep)
  double total = 0;

  // What a break that lands on frame `f` costs: nothing where every frame is woven on its own.
  double BreakCost(size_t f, const SearchSettings& s) const {
    return outOfStep[f] ? 0.0 : s.breakCost;
  }
};

bool Moving(const FrameMeasures& m, const SearchSettings& s) {
  return MotionOf(m, s.stillChange).moving;
}

// A field repeated: one field all but unchanged while the other moves. Where the frame is quiet
// (its mean change below noise) an encoding leaves a repeated field all but unmoved, sample for
// sample: both fields with samples moved beyond noise, and not far apart, is motion in both.
bool Repeats(const FrameMeasures& m, const SearchSettings& s) {
  const FieldMotion motion = MotionOf(m, s.stillChange);
  const bool quiet = std::max(m.evenChange, m.oddChange) <= s.stillChange;
  const double leastMoved = std::min(m.evenMoved, m.oddMoved);
  if (quiet && leastMoved > kMovedFloor &&
      leastMoved >= s.quietRepeatRatio * std::max(m.evenMoved, m.oddMoved))
    return false;
  return motion.moving && (motion.exact || motion.Least() < s.repeatRatio * motion.Most());
}

// Both fields moved beyond noise, as video's do frame after frame: samples of each moved well
// clear of noise while the mean change is below noise (a small object over a still ground);
// or both fields changed (samples or mean) and a weave with the frame before combs plainly more
// than the frame as it stands (slow film through a lossy encoding, a zoom, stirs both fields
// alike and shows no repeat, but weaves no worse than it stands; 60i of a smooth picture moves
// no sample far, yet its weave with the frame before spans three fields); or, failing that, a
// mean change that a lossy encoding leaves no repeated field of busy film with.
bool BothMove(const FrameMeasures& m, const SearchSettings& s) {
  const bool samplesMoved = std::min(m.evenMoved, m.oddMoved) > kMovedFloor;
  const double leastChange = std::min(m.evenChange, m.oddChange);
  const bool meanMoved = leastChange > s.stillChange;
  const bool belowNoise = std::max(m.evenChange, m.oddChange) <= s.stillChange;
  const double leastWoven = std::min(m.combWoven[0], m.combWoven[1]);
  const double mostWoven = std::max(m.combWoven[0], m.combWoven[1]);
  const bool weaveCombs = mostWoven > s.videoCombing * m.combAsIs;
  // 60i: each frame and its weave with the last field before it pair fields next to each other
  // in time and comb alike, while the other weave spans three fields. Film's frames shown as
  // they stand are whole, and comb less than either weave, in three frames of five.
  const bool fieldsApart =
      leastWoven <= s.interlacedSpan * m.combAsIs && mostWoven > s.interlacedApart * m.combAsIs;
  return (samplesMoved && belowNoise) ||
         ((samplesMoved || meanMoved) && (weaveCombs || fieldsApart)) ||
         leastChange >= s.videoChange;
}

// Weaves that comb less than this (luma levels) tell nothing, however little the frame as it
// stands combs. Two soft pictures a third of a sample apart, as made, weave to a hundredth.
constexpr double kFaintCombFloor = 0.008;

// Combing this many times apart tells nothing.
constexpr double kNoTell = 1.1;

// Too little change to move a field beyond noise, yet a weave with a frame beside it combs
// plainly more than the frame as it stands: either weave (a slow fade or a faint glow of 30p),
// or the one that spans three fields, plainly more than the other, which pairs fields next to
// each other in time (the same as 60i). A still's weaves comb as it stands, encoded or not, and
// in every five frames of film there is one that mixes two pictures whose weaves comb no more
// than it: one of them mixes the same two pictures, the other is whole. Through a lossy
// encoding film's weaves comb at random: only where the change is steady (ChangesSteadily).
bool WeavesTellVideo(const FrameMeasures& m, const SearchSettings& s) {
  if (Moving(m, s)) return false;
  const double leastWoven = std::min(m.combWoven[0], m.combWoven[1]);
  const double mostWoven = std::max(m.combWoven[0], m.combWoven[1]);
  const double plainly = std::max(s.faintCombing * m.combAsIs, kFaintCombFloor);
  const bool weavesApart = leastWoven > plainly;
  const bool fieldsApart = mostWoven > plainly && mostWoven > s.faintCombing * leastWoven;
  return weavesApart || fieldsApart;
}

// Luma that stands still while the colours of both fields change (a hue that turns): where it
// goes on, frame after frame, it is video, and a weave mixes the colours of two pictures.
bool ColoursTurn(const FrameMeasures& m, const SearchSettings& s) {
  return !Moving(m, s) && std::min(m.colourChange[0], m.colourChange[1]) > s.colourStill;
}

// Both fields of `m` changed kCutJump times more than `before` moved.
bool JumpsFrom(const FrameMeasures& m, const FrameMeasures& before) {
  return std::min(m.evenChange, m.oddChange) >
         kCutJump * std::max(before.evenChange, before.oddChange);
}

}  // namespace

bool CutAt(std::span<const FrameMeasures> measures, size_t f) {
  return JumpsFrom(measures[f], measures[f > 0 ? f - 1 : 0]);
}

namespace {

// A cut that changes both fields beyond noise. Frame 0 is measured against itself, and frame 1
// looks like a cut.
bool PlainCutAt(std::span<const FrameMeasures> measures, size_t f, const SearchSettings& s) {
  const FrameMeasures& m = measures[f];
  return f >= 2 && std::min(m.evenChange, m.oddChange) > s.stillChange && CutAt(measures, f);
}

// Pulldown's repeats, while the film moves, come two and three frames apart by turns.
constexpr size_t kPulldownGap = 3;

// Repeats out of pulldown's rhythm: a field as it was byte for byte, or all but in a quiet frame,
// with no other repeat within kPulldownGap frames either side, every frame there moving both
// fields. A small shape moving seven quarters of a row a picture, say, leaves one field exactly
// as it was every fourth frame, and moves both in the frames between. Pulldown leaves a repeat
// in one of those frames wherever the film moves; where it holds, a frame there does not move
// at all. Through a lossy encoding a busy film's repeats are missed and seen where there are
// none, and only such clean frames tell the rhythm.
std::vector<bool> RepeatsOffRhythm(std::span<const FrameMeasures> measures,
                                   const std::vector<bool>& repeats, const SearchSettings& s) {
  const size_t n = measures.size();
  std::vector<bool> off(n);
  for (size_t f = kPulldownGap + 1; f + kPulldownGap < n; ++f) {
    const FrameMeasures& m = measures[f];
    const bool clean =
        MotionOf(m, s.stillChange).exact || std::max(m.evenChange, m.oddChange) <= s.stillChange;
    if (!repeats[f] || !clean) continue;
    bool alone = true;
    for (size_t i = f - kPulldownGap; i <= f + kPulldownGap && alone; ++i)
      alone = i == f || (!repeats[i] && BothMove(measures[i], s));
    off[f] = alone;
  }
  return off;
}

// Frames this far either side of one tell whether the change is steady.
constexpr size_t kSteadyReach = 7;

// The frame is the one before it in every level, luma and chroma.
bool SameInEveryLevel(const FrameMeasures& m) {
  return m.evenChange == 0 && m.oddChange == 0 && m.colourChange[0] == 0 && m.colourChange[1] == 0;
}

// A frame within kSteadyReach of `f` is the one before it in every level: the clip kept every
// level there, as a lossy encoding, which stirs every frame, does not.
bool KeptEveryLevelNear(std::span<const FrameMeasures> measures, size_t f) {
  const size_t end = std::min(measures.size(), f + kSteadyReach + 1);
  for (size_t i = std::max<size_t>(f >= kSteadyReach ? f - kSteadyReach : 0, 1); i < end; ++i)
    if (SameInEveryLevel(measures[i])) return true;
  return false;
}

// Both fields changed alike in the mean, to within alikeFields.
bool ChangeAlike(const FrameMeasures& m, const SearchSettings& s) {
  return std::min(m.evenChange, m.oddChange) >= s.alikeFields * std::max(m.evenChange, m.oddChange);
}

// And beyond the stir an encoding leaves in a still.
bool ChangeAlikeBeyondStir(const FrameMeasures& m, const SearchSettings& s) {
  return ChangeAlike(m, s) && std::min(m.evenChange, m.oddChange) > s.driftChange;
}

// Which frames show a repeated field as pulldown leaves one: never three frames running.
// Motion that stirs the two fields unequally (a thin line that lands on even rows in one picture
// and odd rows in the next) makes one field look still beside the other in frame after frame;
// pulldown repeats a field at most twice in five frames, and a change of picture between the
// fields of a frame (animation that holds its pictures) looks like a repeat in two frames
// running, but not three. A repeat byte for byte is pulldown's own wherever it stands, unless it
// is out of pulldown's rhythm (those frames are set in `offRhythm`).
std::vector<bool> PulldownRepeats(std::span<const FrameMeasures> measures, const SearchSettings& s,
                                  std::vector<bool>& offRhythm) {
  const size_t n = measures.size();
  std::vector<bool> repeats(n);
  for (size_t f = 0; f < n; ++f) repeats[f] = Repeats(measures[f], s);
  // A field that moved a few samples fewer than the other, while the two changed alike in the
  // mean, repeats nothing where it changed no more than the stir an encoding leaves in a still
  // (the few samples are noise), nor, beyond it, where the clip kept every level (a frame near
  // is the one before it in every level), as pulldown's repeats there are exact (footage
  // panning slowly).
  for (size_t f = 1; f < n; ++f) {
    const FrameMeasures& m = measures[f];
    if (repeats[f] && !MotionOf(m, s.stillChange).exact &&
        std::max(m.evenMoved, m.oddMoved) <= kChangedFloor && ChangeAlike(m, s) &&
        (!ChangeAlikeBeyondStir(m, s) || KeptEveryLevelNear(measures, f)))
      repeats[f] = false;
  }
  offRhythm = RepeatsOffRhythm(measures, repeats, s);
  std::vector<bool> pulldown = repeats;
  for (size_t f = 0; f < n; ++f)
    if (offRhythm[f]) pulldown[f] = false;
  for (size_t f = 0; f + 2 < n; ++f) {
    if (!repeats[f] || !repeats[f + 1] || !repeats[f + 2]) continue;
    for (size_t i = f; i < f + 3; ++i)
      if (!MotionOf(measures[i], s.stillChange).exact) pulldown[i] = false;
  }
  return pulldown;
}

// A frame that follows a change and changes less than this part of it, both fields alike, is
// the encoding catching up with the change.
constexpr double kAftermath = 0.3;

// Video whose pictures hold (footage shot at 10 or 15 pictures a second, carried at 30): frames
// where samples of both fields moved alike, each between frames where none moved. Telecined film
// changes its picture between the two fields of a frame two times in five, and, held on twos or
// threes, at least once in ten frames; where it changes between frames, it does so in two frames
// running. Video changes only between frames. An encoding stirs the frames that hold, most where
// it starts a new group of pictures, but moves no sample as far as a change does.
bool ChangesOnlyBetweenFrames(std::span<const FrameMeasures> measures, size_t f,
                              const SearchSettings& s) {
  const size_t first = std::max<size_t>(f >= s.holdReach ? f - s.holdReach : 0, 1);
  const size_t end = std::min(measures.size(), f + s.holdReach + 1);
  int32_t changes = 0;
  int32_t holds = 0;
  double changedBefore = 0;  // the mean change of the frame before, where it changed
  for (size_t i = first; i < end; ++i) {
    const FrameMeasures& m = measures[i];
    // One field as it was byte for byte beside one that moved is pulldown's, not a hold.
    if (MotionOf(m, s.stillChange).exact) return false;
    if (std::max(m.evenMoved, m.oddMoved) <= kChangedFloor) {
      ++holds;
      changedBefore = 0;
      continue;
    }
    // A change between the fields of a frame leaves one field's samples where they were, or,
    // through an encoding, its mean change well below the other's.
    const double most = std::max(m.evenChange, m.oddChange);
    const bool alike = std::min(m.evenMoved, m.oddMoved) > kChangedFloor &&
                       std::min(m.evenChange, m.oddChange) >= s.repeatRatio * most;
    if (!alike) return false;
    if (changedBefore > 0) {
      // The frame after a change, where the encoding finishes what it began with a change a
      // fraction of the size, both fields alike; a picture that changes again changes as much.
      if (most >= kAftermath * changedBefore) return false;
      changedBefore = 0;
      continue;
    }
    ++changes;
    changedBefore = most;
  }
  return changes >= 2 && holds >= 1;
}

// Frames `first` to `first + count - 1` all but repeat the frame before, between frames that
// change: each changes less than kAftermath of the lesser of theirs, and moves no sample beyond
// noise, or, with `stirred`, moves less than kAftermath of the samples they move, whatever its
// mean change (pictures made at 25 a second and carried at 30 repeat one in six, which an
// encoding stirs, where it starts a new group of pictures as much in the mean as a change, and
// a busy one here and there beyond noise; footage that itself holds a picture now and then
// holds it for two frames).
bool HeldRunBetween(std::span<const FrameMeasures> measures, size_t first, size_t count,
                    bool stirred = false) {
  const auto most = [&](size_t i) {
    return std::max(measures[i].evenChange, measures[i].oddChange);
  };
  const auto moved = [&](size_t i) {
    return std::max(measures[i].evenMoved, measures[i].oddMoved);
  };
  if (first < 1 || first + count >= measures.size()) return false;
  const double around = stirred ? std::numeric_limits<double>::infinity()
                                : kAftermath * std::min(most(first - 1), most(first + count));
  const double movedAround =
      stirred ? std::max(kMovedFloor, kAftermath * std::min(moved(first - 1), moved(first + count)))
              : kMovedFloor;
  for (size_t i = first; i < first + count; ++i)
    if (most(i) >= around || moved(i) > movedAround) return false;
  return true;
}

bool HeldBetween(std::span<const FrameMeasures> measures, size_t f) {
  return HeldRunBetween(measures, f, 1);
}

}  // namespace

bool ShowsAgainBetween(std::span<const FrameMeasures> measures, size_t f) {
  return HeldRunBetween(measures, f, 1, true);
}

namespace {

// A frame that shows the picture before it again, in every level or all but, alone or with the
// frame beside it: footage whose pictures come more slowly than the frames holds some, and they
// tell nothing of how it moves.
bool Held(std::span<const FrameMeasures> measures, size_t f) {
  return SameInEveryLevel(measures[f]) || HeldBetween(measures, f) ||
         HeldRunBetween(measures, f, 2) || (f >= 1 && HeldRunBetween(measures, f - 1, 2));
}

constexpr auto kPlaces = static_cast<size_t>(cadence::kCadenceLength);
using PlaceMiddles = std::array<double, kPlaces>;

// Per place of the cycle (frame number modulo five), the middle of `of` over the frames of the
// shot within kSteadyReach of frame `f`; nothing where the shot has fewer than two cycles
// there. The middle, so that an encoding that starts a new group of pictures, or a fade's
// uneven step, moves no place.
template <typename Of>
std::optional<PlaceMiddles> MiddlesByPlace(std::span<const FrameMeasures> measures, size_t f,
                                           Of of) {
  // Within the shot: the frames of another change as much as they like. A cut is measured
  // against the last frame that moved: footage whose pictures come more slowly than the
  // frames holds one now and then, and its motion goes on after. Luma that stood still to the
  // level and steps its brightness, moving no sample beyond noise, is the same shot, though
  // the step is ever so many times what changed before it.
  const auto cut = [&](size_t i) {
    size_t moved = i - 1;
    for (int32_t held = 0; held < 2 && moved > 1 && Held(measures, moved); ++held) --moved;
    const FrameMeasures& m = measures[i];
    const FrameMeasures& before = measures[moved];
    const bool brightnessStep = before.evenChange == 0 && before.oddChange == 0 &&
                                std::max(m.evenMoved, m.oddMoved) <= kMovedFloor;
    return JumpsFrom(m, before) && !brightnessStep;
  };
  size_t first = f;
  while (first > 1 && f - first < kSteadyReach && !cut(first)) --first;
  size_t end = f + 1;
  while (end < measures.size() && end - f <= kSteadyReach && !cut(end)) ++end;
  if (end < first + 2 * kPlaces) return std::nullopt;
  // Each place holds at most three of the window's frames; a held frame tells nothing.
  constexpr size_t kPerPlace = (2 * kSteadyReach + 1 + kPlaces - 1) / kPlaces;
  std::array<std::array<double, kPerPlace>, kPlaces> byPlace{};
  std::array<size_t, kPlaces> count{};
  for (size_t i = first; i < end; ++i)
    if (!Held(measures, i)) byPlace[i % kPlaces][count[i % kPlaces]++] = of(measures[i]);
  PlaceMiddles middles{};
  for (size_t p = 0; p < kPlaces; ++p) {
    if (count[p] == 0) return std::nullopt;
    const auto values = byPlace[p].begin();
    const auto middle = values + static_cast<std::ptrdiff_t>(count[p] / 2);
    std::nth_element(values, middle, values + static_cast<std::ptrdiff_t>(count[p]));
    middles[p] = *middle;
  }
  return middles;
}

// The fields around frame `f` change steadily, in every place of the cycle as much as in the
// others, or alike in every place: video's slow zoom, pan, turn or fade of a photograph, which
// weaves no worse than it stands. Pulldown repeats a field in two places of five, where only
// an encoding's noise changes it: through a lossy encoding a repeated field of a fine zoom
// changes nearly as much as its motion (still less than nine tenths of the new field beside
// it), yet its new fields change half as much again, and through a fade the encoding leaves a
// frame in five all but unchanged.
template <typename Change>
bool ChangesSteadily(std::span<const FrameMeasures> measures, size_t f, const SearchSettings& s,
                     Change change) {
  const auto least = [&](const FrameMeasures& m) { return std::min(change(m, 0), change(m, 1)); };
  const auto most = [&](const FrameMeasures& m) { return std::max(change(m, 0), change(m, 1)); };
  std::optional<PlaceMiddles> leastByPlace = MiddlesByPlace(measures, f, least);
  if (!leastByPlace) return false;
  const double lowest = *std::min_element(leastByPlace->begin(), leastByPlace->end());
  std::nth_element(leastByPlace->begin(), leastByPlace->begin() + kPlaces / 2, leastByPlace->end());
  if (lowest > 0 && lowest >= s.alikeChange * (*leastByPlace)[kPlaces / 2]) return true;
  // An encoding that codes every other frame more coarsely changes the frames unevenly, but
  // both fields of each alike.
  const std::optional<PlaceMiddles> alike = MiddlesByPlace(
      measures, f, [&](const FrameMeasures& m) { return most(m) > 0 ? least(m) / most(m) : 0.0; });
  return *std::min_element(alike->begin(), alike->end()) >= s.alikeFields;
}

double FieldColourChange(const FrameMeasures& m, int32_t parity) { return m.colourChange[parity]; }

// Around frame `f` the luma stands still to the level in the middle of every place of the
// cycle (a step of brightness now and then moves no middle), while the colours change steadily
// in every place: a still whose hue turns slowly, each frame a picture of its own. Pulldown
// would leave the colours of a field as they were in two places of five. Only a clip that
// kept every level shows luma so still: a lossy encoding stirs it, and a still's colours, in
// every frame, and there the colours tell nothing.
bool ColoursShiftSteadily(std::span<const FrameMeasures> measures, size_t f,
                          const SearchSettings& s) {
  const std::optional<PlaceMiddles> luma = MiddlesByPlace(
      measures, f, [](const FrameMeasures& m) { return std::max(m.evenChange, m.oddChange); });
  return luma && *std::max_element(luma->begin(), luma->end()) == 0 &&
         ChangesSteadily(measures, f, s, FieldColourChange);
}

// Luma exactly as it was and the colours of both fields changed, as only a clip that kept every
// level shows it: a lossy encoding stirs luma too, and pulldown leaves a field's colours as
// they were.
bool ColoursShiftAlone(const FrameMeasures& m) {
  return m.evenChange == 0 && m.oddChange == 0 &&
         std::min(m.colourChange[0], m.colourChange[1]) > 0;
}

// One field's colours changed plainly, the other's much less: a repeat in colour alone.
bool ColoursRepeat(const FrameMeasures& m, const SearchSettings& s) {
  const double most = std::max(m.colourChange[0], m.colourChange[1]);
  return most > s.colourStill &&
         std::min(m.colourChange[0], m.colourChange[1]) < s.repeatRatio * most;
}

// The frame combs as it stands as much as either weave with the frame before, near enough:
// its combing tells no phase from another.
bool TellsNothing(const FrameMeasures& m) {
  const double least = std::min({m.combAsIs, m.combWoven[0], m.combWoven[1]});
  const double most = std::max({m.combAsIs, m.combWoven[0], m.combWoven[1]});
  return most <= kNoTell * least + kFaintCombFloor;
}

// Both fields of the frame changed at all, luma or chroma, and alike where the frame moves (a
// step of brightness over the whole picture).
bool BothChangeAtAll(const FrameMeasures& m, const SearchSettings& s) {
  const double least = std::min(m.evenChange, m.oddChange);
  const double most = std::max(m.evenChange, m.oddChange);
  return std::min(m.evenChange + m.colourChange[0], m.oddChange + m.colourChange[1]) > 0 &&
         (!Moving(m, s) || least >= s.alikeFields * most);
}

// Both fields of every frame from `first` to `end` changed alike beyond the stir an encoding
// leaves in a still: a still whose brightness or colour drifts, each frame a picture of its
// own. Pulldown would leave a field as it was two times in five, and through a lossy encoding
// a repeated field changes less than the new one beside it. A frame that changes less and shows
// the picture before it again holds it: more frames change than hold, as film that holds its
// pictures, changing one between two frames now and then, does not. Where the clip kept every
// level, a field that changed at all shows a new picture: a drift that starts from nothing changes
// a few samples of each field, too few to change the two alike.
bool ChangesEvenly(std::span<const FrameMeasures> measures, size_t first, size_t end,
                   const SearchSettings& s) {
  const bool keptEveryLevel = KeptEveryLevelNear(measures, (first + end) / 2);
  int32_t changed = 0;
  int32_t held = 0;
  // Frame 0 is measured against itself.
  for (size_t i = std::max<size_t>(first, 1); i < end; ++i) {
    const FrameMeasures& m = measures[i];
    if (keptEveryLevel ? BothChangeAtAll(m, s) : ChangeAlikeBeyondStir(m, s))
      ++changed;
    else if (Held(measures, i))
      ++held;
    else
      return false;
  }
  return changed > held;
}

// Still where the frame does not move from the one before; video where it and the frames
// around it change in both fields with no repeat, which five frames of film never do, or where
// the pictures around it change only between frames.
FrameKind KindOf(std::span<const FrameMeasures> measures, const std::vector<bool>& repeats,
                 const std::vector<bool>& offRhythm, size_t f, const SearchSettings& s) {
  if (f > 0 && ChangesOnlyBetweenFrames(measures, f, s)) return FrameKind::kVideo;
  if (f == 0) return FrameKind::kStill;
  const FrameKind otherwise = Moving(measures[f], s) ? FrameKind::kFilm : FrameKind::kStill;
  // Five frames around `f`; at the clip's ends the five nearest, as many as the clip has.
  const size_t first = std::min(f >= 2 ? f - 2 : 0, measures.size() >= 5 ? measures.size() - 5 : 0);
  const size_t end = std::min(measures.size(), first + 5);
  if (end - first < 5) return otherwise;
  // Steady change beyond noise is video; below noise, where weaves comb plainly more than
  // the frames as they stand, too. A mean change at noise tells nothing, yet where samples of
  // both fields move beyond it in every frame, and as many in every place of the cycle, no
  // field repeats: a slow zoom through a lossy encoding, whose new groups of pictures stir its
  // mean change now and then. Pulldown's repeated fields move none so far.
  const bool steadily = ChangesSteadily(measures, f, s, FieldChange);
  const bool coloursShift = ColoursShiftSteadily(measures, f, s);
  bool beyondNoise = true;
  bool samplesBeyondNoise = true;
  for (size_t i = first; i < end; ++i) {
    const FrameMeasures& m = measures[i];
    const bool held = Held(measures, i);
    beyondNoise = beyondNoise && (held || std::min(m.evenChange, m.oddChange) > s.stillChange);
    samplesBeyondNoise =
        samplesBeyondNoise && (held || std::min(m.evenMoved, m.oddMoved) > kChangedFloor);
  }
  if (steadily && beyondNoise) return FrameKind::kVideo;
  if (steadily && samplesBeyondNoise && ChangesSteadily(measures, f, s, FieldMoved))
    return FrameKind::kVideo;
  // Nothing repeats anywhere near: a stretch whose frames tell nothing either way is passed
  // through as it stands. A plain repeat across a cut (byte for byte, or one field changed
  // well under half as much as the other) tells nothing of this shot, which, were it film,
  // would show its own within reach; one that an encoding blurred may be the shot's own, cut
  // on a frame that measures like a cut.
  const auto cut = [&](size_t i) { return PlainCutAt(measures, i, s); };
  size_t shotFirst = f;
  while (shotFirst > 0 && f - shotFirst < kSteadyReach && !cut(shotFirst)) --shotFirst;
  size_t shotEnd = f + 1;
  while (shotEnd < measures.size() && shotEnd - f <= kSteadyReach && !cut(shotEnd)) ++shotEnd;
  const size_t nearFirst = f >= kSteadyReach ? f - kSteadyReach : 0;
  const size_t nearEnd = std::min(measures.size(), f + kSteadyReach + 1);
  bool noRepeatNear = true;
  for (size_t i = nearFirst; i < nearEnd && noRepeatNear; ++i) {
    if (!repeats[i] && !ColoursRepeat(measures[i], s)) continue;
    const FieldMotion motion = MotionOf(measures[i], s.stillChange);
    const bool plain = motion.exact || motion.Least() < s.plainRepeatRatio * motion.Most();
    noRepeatNear = !(i >= shotFirst && i < shotEnd) && plain;
  }
  // Pictures made at 25 a second and carried at 30 repeat one frame whole in six: one frame
  // that all but repeats the one before, between frames that change, and combs as it stands
  // as much as woven, tells nothing either way.
  const bool evenly = noRepeatNear && ChangesEvenly(measures, first, end, s);
  int32_t unmoved = 0;
  for (size_t i = first; i < end; ++i) {
    const FrameMeasures& m = measures[i];
    if (evenly && SameInEveryLevel(m)) continue;
    if (HeldBetween(measures, i) && TellsNothing(m) && unmoved++ == 0) continue;
    const bool quietly =
        (steadily && WeavesTellVideo(m, s)) || ColoursTurn(m, s) ||
        ((coloursShift || evenly || (noRepeatNear && TellsNothing(m))) && BothChangeAtAll(m, s));
    if (repeats[i] || !(BothMove(m, s) || quietly || offRhythm[i])) return otherwise;
  }
  return FrameKind::kVideo;
}

// What the picture the plug-in makes of the frame at `phase` costs by its combing, and what the
// fields that the phase says repeat cost by how far they moved.
double CombCost(const FrameMeasures& m, bool fieldOrderSwapped, int32_t phase,
                const SearchSettings& settings) {
  const double woven = CombShown(m, fieldOrderSwapped, true);
  const double shown = CombShown(m, fieldOrderSwapped, cadence::IsWoven(phase));
  // How much more the picture combs than the better of the two would, against the worse one:
  // nothing for the better choice or where both are alike (a still picture), and full where
  // the other is whole and this one plainly combs. Squared, so that a frame that no phase
  // makes whole (both comb) buys no break to comb a little less, while a picture that
  // plainly combs where another would be whole costs more than a break.
  const double better = std::min(woven, m.combAsIs);
  const double excess = (shown - better) / (std::max(woven, m.combAsIs) + settings.combFloor);
  return settings.combWeight * excess * excess;
}

double RepeatCost(const FrameMeasures& m, bool fieldOrderSwapped, int32_t phase,
                  const SearchSettings& settings) {
  double cost = 0;
  const FieldMotion motion = MotionOf(m, settings.stillChange);
  if (motion.moving) {
    // Phase 0 takes from the current frame the field that repeats the previous frame's;
    // phase 2 is the frame whose other field repeats. The other phases have no repeat.
    const int32_t previousParity = cadence::PreviousFieldParity(fieldOrderSwapped);
    const double hi = motion.Most();
    double mismatch;
    if (phase == 0) {
      mismatch = motion.Of(1 - previousParity) / hi;
    } else if (phase == 2) {
      mismatch = motion.Of(previousParity) / hi;
    } else {
      mismatch = 1.0 - motion.Least() / hi;
    }
    // A field repeated byte for byte is pulldown's own fingerprint: it outweighs any combing,
    // which motion of a row a picture, say, hides from the combing measure.
    cost += settings.repeatWeight * (motion.exact ? settings.exactRepeatWeight : 1.0) * mismatch;
  }
  return cost;
}

// The phase a frame must have for the field it repeats (moved less than `ratio` of the other,
// which moved) to be pulldown's repeat, as a place in the cycle (the phase frame 0 would have);
// -1 where it repeats no field so.
int32_t RepeatAlignment(const FrameMeasures& m, bool fieldOrderSwapped, size_t f,
                        const SearchSettings& s, double ratio) {
  const FieldMotion motion = MotionOf(m, s.stillChange);
  if (!motion.moving || motion.Least() >= ratio * motion.Most()) return -1;
  const int32_t repeated = motion.Of(0) < motion.Of(1) ? 0 : 1;
  const int32_t phase = repeated == cadence::PreviousFieldParity(fieldOrderSwapped) ? 2 : 0;
  return cadence::Mod5(phase + cadence::kCadenceLength -
                       static_cast<int32_t>(f % cadence::kCadenceLength));
}

}  // namespace

double PhaseCost(const FrameMeasures& m, bool fieldOrderSwapped, int32_t phase,
                 const SearchSettings& settings) {
  return CombCost(m, fieldOrderSwapped, phase, settings) +
         RepeatCost(m, fieldOrderSwapped, phase, settings);
}

std::vector<bool> CombingMisleads(std::span<const FrameMeasures> measures, bool fieldOrderSwapped,
                                  const SearchSettings& s) {
  const size_t n = measures.size();
  std::vector<bool> misleads(n);
  std::vector<int32_t> alignment(n, -1);
  std::vector<int32_t> leaning(n, -1);  // where a field repeats, if not plainly
  for (size_t f = 1; f < n; ++f) {
    alignment[f] = RepeatAlignment(measures[f], fieldOrderSwapped, f, s, s.plainRepeatRatio);
    leaning[f] = RepeatAlignment(measures[f], fieldOrderSwapped, f, s, s.repeatRatio);
  }
  const auto phaseAt = [](size_t f, int32_t align) {
    return cadence::Mod5(align + static_cast<int32_t>(f % cadence::kCadenceLength));
  };
  const size_t reach = static_cast<size_t>(s.pinReach);
  for (size_t f = 0; f < n; ++f) {
    // The frames within reach either side, or up to a cut: a shot that ends in a cut is pinned
    // up to it. Not up to either end of the clip, whose frames the windows inside it reach
    // (frame 0, measured against itself, makes frame 1 look like a cut).
    const auto cut = [&](size_t i) { return i > 1 && CutAt(measures, i); };
    size_t first = f;
    while (first > 0 && f - first < reach && !cut(first)) --first;
    size_t end = f + 1;
    while (end < n && end - f <= reach && !cut(end)) ++end;
    const bool cutAfter = end < n && end - f <= reach;
    const bool clipStart = first == 0 && f < reach;
    const bool clipEnd = end == n && end - f <= reach;
    if (clipStart || clipEnd || end - first < reach + 1) continue;
    int32_t align = -1;
    for (size_t i = first; i < end && align < 0; ++i) align = alignment[i];
    if (align < 0) continue;
    // Every moving frame where the cycle puts a repeat shows one, and no frame shows another.
    int32_t hits = 0;
    bool pinned = true;
    for (size_t i = first; i < end && pinned; ++i) {
      const int32_t phase = phaseAt(i, align);
      const bool slot = phase == 0 || phase == 2;
      if (alignment[i] >= 0 && alignment[i] != align) pinned = false;
      // A slot whose repeat an encoding blurred past plain still leans the cycle's way.
      if (slot && Moving(measures[i], s)) {
        if (alignment[i] == align)
          ++hits;
        else if (leaning[i] != align)
          pinned = false;
      }
    }
    if (!pinned || hits < 2 * s.pinReach / cadence::kCadenceLength) continue;
    // What the combing would give up to follow the repeats, against the best it could have
    // frame by frame: more than a way out of the cycle and back costs.
    double followed = 0;
    double best = 0;
    for (size_t i = first; i < end; ++i) {
      double least = std::numeric_limits<double>::infinity();
      for (int32_t p = 0; p < cadence::kCadenceLength; ++p)
        least = std::min(least, CombCost(measures[i], fieldOrderSwapped, p, s));
      followed += CombCost(measures[i], fieldOrderSwapped, phaseAt(i, align), s);
      best += least;
    }
    if (followed - best <= 2 * s.breakCost) continue;
    // Up to the last of the repeats, the clip's end or a cut: a frame past the repeats may be a
    // cut out of the pattern, which only the combing places.
    size_t to = end - 1;
    while (end < n && !cutAfter && alignment[to] != align) --to;
    for (size_t i = first; i <= to; ++i) misleads[i] = true;
  }
  return misleads;
}

namespace {

// A weave with the field before that is plainly whole where the frame combs as it stands:
// below this part of the frame's combing, and below it by more than kWeaveTells.
constexpr double kWholeWeave = 0.5;
constexpr double kWeaveTells = 0.02;

// Of 30p woven a field out of step, frames this many or more within kSteadyReach either side
// weave whole with the field before: 30p moving every picture does in every frame, footage
// held at 10 pictures a second in every third. Film does in two frames of five, but then the
// weave also combs plainly where the frame is whole in two; animation that changes its
// picture only inside frames (on fours, a film frame out of step) does in one frame of five.
constexpr int32_t kOutOfStepWholes = 4;

// Frames running that keep one field byte for byte while the other changes: never pulldown's.
constexpr int32_t kExactRunWithoutPulldown = 3;

bool WeavesWhole(const FrameMeasures& m, int32_t parity) {
  const double woven = m.combWoven[parity];
  return woven < kWholeWeave * m.combAsIs && m.combAsIs - woven > kWeaveTells;
}

// The other way about: the frame is whole and its weave combs.
bool WeaveCombs(const FrameMeasures& m, int32_t parity) {
  const double woven = m.combWoven[parity];
  return m.combAsIs < kWholeWeave * woven && woven - m.combAsIs > kWeaveTells;
}

// Video a field out of step: every frame holds the second field of one picture and the first of
// the next (30p carried on the wrong field, or cut at a field), so that it combs as it stands
// wherever the pictures move, while its weave with the frame before's last field is whole. The
// shot around each such frame weaves whole in the order given often, and never combs where the
// frame is whole; its other weave, which spans three pictures, is never whole. A fine pattern
// scrolled a row a picture weaves whole with either field (a line-doubled picture), and where
// pulldown's repeats say the cycle (CombingMisleads) the frames are film. Stretches shorter
// than videoRun frames are left to the cycle.
std::vector<bool> OutOfStep(std::span<const FrameMeasures> measures, bool fieldOrderSwapped,
                            const std::vector<bool>& misleads, const SearchSettings& s) {
  const size_t n = measures.size();
  const int32_t parity = cadence::PreviousFieldParity(fieldOrderSwapped);
  const auto cut = [&](size_t i) { return i > 1 && CutAt(measures, i); };
  std::vector<bool> outOfStep(n);
  for (size_t f = 1; f < n; ++f) {
    size_t first = f;
    while (first > 1 && f - first < kSteadyReach && !cut(first)) --first;
    size_t end = f + 1;
    while (end < n && end - f <= kSteadyReach && !cut(end)) ++end;
    int32_t wholes = 0;
    int32_t exactRun = 0;
    int32_t longestExactRun = 0;
    bool bothChange = false;
    bool fits = true;
    for (size_t i = first; i < end && fits; ++i) {
      const FrameMeasures& m = measures[i];
      // A shot's first frame weaves with the shot before.
      const bool shotStart = i == first && cut(i);
      fits = !misleads[i] && !(!shotStart && WeaveCombs(m, parity)) && !WeavesWhole(m, 1 - parity);
      wholes += WeavesWhole(m, parity) ? 1 : 0;
      exactRun = MotionOf(m, s.stillChange).exact ? exactRun + 1 : 0;
      longestExactRun = std::max(longestExactRun, exactRun);
      bothChange = bothChange || (!shotStart && m.evenChange > 0 && m.oddChange > 0);
    }
    // Footage that holds its pictures, out of step, changes its picture between the fields of
    // a frame and never between frames, and where it kept every level one field is the same
    // byte for byte in frame after frame: pulldown leaves no three such frames running.
    const bool heldOutOfStep = longestExactRun >= kExactRunWithoutPulldown && !bothChange;
    outOfStep[f] = fits && (wholes >= kOutOfStepWholes || heldOutOfStep);
  }
  // The shot's window reaches past a stretch that ends in no cut (a change of pictures that
  // looks like motion): frames beside the stretch that comb and weave whole belong to it.
  const auto joins = [&](size_t i) {
    return !misleads[i] && WeavesWhole(measures[i], parity) &&
           !WeavesWhole(measures[i], 1 - parity);
  };
  for (size_t f = 1; f + 1 < n; ++f)
    if (outOfStep[f] && !outOfStep[f + 1] && joins(f + 1)) outOfStep[f + 1] = true;
  for (size_t f = n - 1; f > 1; --f)
    if (outOfStep[f] && !outOfStep[f - 1] && joins(f - 1)) outOfStep[f - 1] = true;
  for (size_t f = 0; f < n;) {
    size_t end = f;
    while (end < n && outOfStep[end]) ++end;
    if (end - f < static_cast<size_t>(s.videoRun))
      for (size_t i = f; i < end; ++i) outOfStep[i] = false;
    f = std::max(end, f + 1);
  }
  return outOfStep;
}

// A cut between frames: the frame shows the new shot whole, and either weave pairs a field of
// the shot before with one of the new, as the combing of both plainly says. A cut between the
// fields of a frame combs as it stands, and one weave is the shot before whole.
bool CutStandsWhole(std::span<const FrameMeasures> measures, size_t f, const SearchSettings& s) {
  return PlainCutAt(measures, f, s) && WeaveCombs(measures[f], 0) && WeaveCombs(measures[f], 1);
}

// Both fields of frame `f` changed at all, after a frame the same as the one before it in every
// level, luma and chroma: the picture changed between the frames, and a weave pairs a field of
// the old picture with one of the new, however little the combing shows (footage that changes
// a level here and there every few frames, film that holds a still picture and changes it on a
// frame's first field alike).
bool ChangesAfterAStill(std::span<const FrameMeasures> measures, size_t f) {
  return f >= 2 && std::min(measures[f].evenChange, measures[f].oddChange) > 0 &&
         SameInEveryLevel(measures[f - 1]);
}

Paths FindPaths(std::span<const FrameMeasures> measures, const std::vector<FrameKind>& kinds,
                bool swapped, const SearchSettings& settings) {
  const size_t n = measures.size();
  Paths paths;
  paths.frame.resize(n);
  paths.forward.resize(n);
  paths.backward.resize(n);
  paths.combingMisleads = CombingMisleads(measures, swapped, settings);
  const std::vector<bool>& misleads = paths.combingMisleads;
  paths.outOfStep = OutOfStep(measures, swapped, misleads, settings);
  for (size_t f = 0; f < n; ++f) {
    // Video has a new picture in every frame, so a weave always mixes two, however little the
    // combing shows on busy pictures, and a field that stayed as it was is no pulldown's
    // repeat: such frames are passed through. Out of step, each frame is woven or passed
    // through by its combing alone, repeats or none.
    if (paths.outOfStep[f]) {
      for (int32_t p = 0; p < cadence::kCadenceLength; ++p)
        paths.frame[f][static_cast<size_t>(p)] = CombCost(measures[f], swapped, p, settings);
      continue;
    }
    const bool video = kinds[f] == FrameKind::kVideo;
    const bool weaveMixes =
        video || ChangesAfterAStill(measures, f) || CutStandsWhole(measures, f, settings);
    Costs& costs = paths.frame[f];
    for (int32_t p = 0; p < cadence::kCadenceLength; ++p)
      costs[static_cast<size_t>(p)] =
          (misleads[f] ? 0.0 : CombCost(measures[f], swapped, p, settings)) +
          (video ? 0.0 : RepeatCost(measures[f], swapped, p, settings)) +
          (weaveMixes && cadence::IsWoven(p) ? settings.combWeight : 0.0);
    // Video's frames tell nothing of the field order by what their cheapest phase costs: a frame
    // of 60i combs as it stands about as much as its weave with the field next to it in time,
    // or more, which would make the order whose weave spans three fields look the cheaper. Only
    // how its phases compare counts, and a path's choice goes by nothing else.
    if (video) {
      const double cheapest = *std::min_element(costs.begin(), costs.end());
      for (double& cost : costs) cost -= cheapest;
    }
  }

  paths.forward[0] = paths.frame[0];
  for (size_t f = 1; f < n; ++f) {
    const Costs& before = paths.forward[f - 1];
    const double cheapest = *std::min_element(before.begin(), before.end());
    for (int32_t p = 0; p < cadence::kCadenceLength; ++p) {
      const double follow = before[static_cast<size_t>(cadence::PreviousPhase(p))];
      paths.forward[f][static_cast<size_t>(p)] =
          std::min(follow, cheapest + paths.BreakCost(f, settings)) +
          paths.frame[f][static_cast<size_t>(p)];
    }
  }
  paths.backward[n - 1].fill(0);
  for (size_t f = n - 1; f-- > 0;) {
    Costs after;
    for (int32_t p = 0; p < cadence::kCadenceLength; ++p)
      after[static_cast<size_t>(p)] = paths.backward[f + 1][static_cast<size_t>(p)] +
                                      paths.frame[f + 1][static_cast<size_t>(p)];
    // Only how the phases compare counts, so the costs on are taken from the cheapest: they
    // stay small, and a search whose clip ends sooner comes to the very same numbers, bit for
    // bit, once what lies beyond has stopped mattering.
    const double cheapest = *std::min_element(after.begin(), after.end());
    for (int32_t p = 0; p < cadence::kCadenceLength; ++p)
      paths.backward[f][static_cast<size_t>(p)] =
          std::min(after[static_cast<size_t>(cadence::NextPhase(p))] - cheapest,
                   paths.BreakCost(f + 1, settings));
  }
  paths.total = *std::min_element(paths.forward[n - 1].begin(), paths.forward[n - 1].end());
  return paths;
}

// Follows the cheapest path from frame 0 to the end, making the same comparisons as the
// backward pass. Where choices tie, the cycle wins over a break, so a break lands on the
// last frame it can, the first one of whatever follows a cut; and at frame 0 the default
// pattern wins over the other phases, so that a clip that tells nothing needs no key. A
// search that takes up a decided path goes on from the start's phase.
std::vector<uint8_t> TracePhases(const Paths& paths, const SearchSettings& settings,
                                 const SearchStart& start) {
  const size_t n = paths.forward.size();
  std::vector<uint8_t> phases(n);
  auto through = [&](size_t f, int32_t p) {
    return paths.frame[f][static_cast<size_t>(p)] + paths.backward[f][static_cast<size_t>(p)];
  };
  // Out of step, a frame passed through takes the last phase of the cycle where it can: the
  // frame after it, woven, runs on with no break, and a save at 24 fps leaves out a frame that
  // combs before one that is whole.
  static constexpr std::array<int32_t, cadence::kCadenceLength> kInStep{0, 1, 2, 3, 4};
  static constexpr std::array<int32_t, cadence::kCadenceLength> kOutOfStep{0, 1, 4, 3, 2};
  auto cheapestAt = [&](size_t f) {
    const auto& order = paths.outOfStep[f] ? kOutOfStep : kInStep;
    int32_t best = order[0];
    for (int32_t p : order)
      if (through(f, p) < through(f, best) - kTie) best = p;
    return best;
  };
  int32_t p = 0;
  for (size_t f = 0; f < n; ++f) {
    if (static_cast<int64_t>(f) == start.frame) {
      p = start.pathPhase;
    } else if (f == 0) {
      p = cheapestAt(0);
    } else {
      const int32_t cheapest = cheapestAt(f);
      p = through(f, cadence::NextPhase(p)) <=
                  through(f, cheapest) + paths.BreakCost(f, settings) + kTie
              ? cadence::NextPhase(p)
              : cheapest;
    }
    phases[f] = static_cast<uint8_t>(p);
  }
  return phases;
}

// Where the search could put a break one frame earlier or later at little extra cost, the
// frame it moves over decides by its combing against the whole pictures around it. On a slow
// picture (a zoom, a fade) neither the repeats nor the combing of the frame alone tell a weave
// of two neighbouring pictures from a whole one, and a frame taken out after the pulldown
// takes the repeat away that would have placed the break.
void SettleBreaks(std::span<const FrameMeasures> measures, const Paths& paths, bool swapped,
                  const SearchSettings& settings, size_t from, std::vector<uint8_t>& phases) {
  const size_t n = phases.size();
  const std::vector<double> whole = WholeCombing(measures, swapped);
  const auto combing = [&](size_t f, int32_t phase) {
    if (paths.combingMisleads[f]) return 0.0;
    const double shown = CombShown(measures[f], swapped, cadence::IsWoven(phase));
    return std::max(shown - whole[f], 0.0) / (whole[f] + settings.combFloor);
  };
  const auto cost = [&](size_t f, int32_t phase) {
    return paths.frame[f][static_cast<size_t>(phase)];
  };
  for (size_t b = std::max<size_t>(from, 1); b < n; ++b) {
    if (phases[b] == cadence::NextPhase(phases[b - 1])) continue;
    // Out of step, every frame is woven or not on its own.
    if (paths.outOfStep[b] || paths.outOfStep[b - 1]) continue;
    // Later: frame b runs on with the cycle before it, the break moves to b + 1. Earlier:
    // frame b - 1 takes the phase before b's, the break moves to b - 1. Either may meet a
    // break there and leave one break fewer.
    const int32_t later = cadence::NextPhase(phases[b - 1]);
    const int32_t earlier = cadence::PreviousPhase(phases[b]);
    const auto gain = [&](size_t f, int32_t phase) {
      return cost(f, phase) - cost(f, phases[f]) < settings.closeMargin
                 ? combing(f, phases[f]) - combing(f, phase)
                 : 0.0;
    };
    const double gainLater = gain(b, later);
    const double gainEarlier = gain(b - 1, earlier);
    if (std::max(gainLater, gainEarlier) <= settings.moveGain) continue;
    if (gainLater >= gainEarlier)
      phases[b] = static_cast<uint8_t>(later);
    else
      phases[b - 1] = static_cast<uint8_t>(earlier);
  }
}

}  // namespace

std::vector<double> WholeCombing(std::span<const FrameMeasures> measures, bool swapped) {
  const size_t n = measures.size();
  std::vector<double> best(n);
  for (size_t f = 0; f < n; ++f)
    best[f] =
        std::min(CombShown(measures[f], swapped, false), CombShown(measures[f], swapped, true));
  std::vector<double> whole(n);
  std::vector<double> window;
  for (size_t f = 0; f < n; ++f) {
    window.assign(
        best.begin() + static_cast<std::ptrdiff_t>(f >= kWholeReach ? f - kWholeReach : 0),
        best.begin() + static_cast<std::ptrdiff_t>(std::min(n, f + kWholeReach + 1)));
    std::nth_element(window.begin(),
                     window.begin() + static_cast<std::ptrdiff_t>(window.size() / 2), window.end());
    whole[f] = window[window.size() / 2];
  }
  return whole;
}

namespace {

// The whole clip's search, or with `start` the search that takes up a decided path.
PhaseChoice Choose(std::span<const FrameMeasures> measures, const SearchSettings& settings,
                   const SearchStart* start) {
  PhaseChoice choice;
  const size_t n = measures.size();
  if (n == 0) return choice;

  std::vector<bool> offRhythm;
  const std::vector<bool> repeats = PulldownRepeats(measures, settings, offRhythm);
  std::vector<FrameKind> kinds(n);
  for (size_t f = 0; f < n; ++f) kinds[f] = KindOf(measures, repeats, offRhythm, f, settings);
  // The window that tells video reaches past the stretch's first and last frames into the
  // film around it; the frames it could not judge belong to the stretch as long as they move
  // in both fields with no repeat, or, below noise, their weaves or colours tell video.
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<FrameKind> grown = kinds;
    for (size_t f = 1; f < n; ++f) {
      const bool besideVideo =
          kinds[f - 1] == FrameKind::kVideo || (f + 1 < n && kinds[f + 1] == FrameKind::kVideo);
      if (besideVideo &&
          ((kinds[f] == FrameKind::kFilm && Moving(measures[f], settings) && !repeats[f]) ||
           (kinds[f] == FrameKind::kStill &&
            (WeavesTellVideo(measures[f], settings) || ColoursTurn(measures[f], settings) ||
             ColoursShiftAlone(measures[f])))))
        grown[f] = FrameKind::kVideo;
    }
    kinds = std::move(grown);
  }
  // Video whose pictures hold runs on over frames that change not at all, or change whole
  // between two such frames, as far as film shows again: a held picture at its end is the
  // video's own, not pulldown's.
  const auto heldOn = [&](size_t f) {
    return kinds[f] != FrameKind::kVideo &&
           (SameInEveryLevel(measures[f]) ||
            (f + 1 < n && ChangesAfterAStill(measures, f) && SameInEveryLevel(measures[f + 1])));
  };
  for (size_t f = 1; f < n; ++f)
    if (kinds[f - 1] == FrameKind::kVideo && heldOn(f)) kinds[f] = FrameKind::kVideo;
  for (size_t f = n - 1; f-- > 1;)
    if (kinds[f + 1] == FrameKind::kVideo && heldOn(f)) kinds[f] = FrameKind::kVideo;
  // The cut into footage that holds its first picture is the footage's first frame: a cut whose
  // weave with the frame before combs plainly (an encoding that starts a new group of pictures
  // in a still changes it many times what changed before, and weaves whole). Frame 0 is
  // measured against itself, and frame 1 looks like a cut.
  for (size_t f = 2; f + 1 < n; ++f)
    if (kinds[f] == FrameKind::kFilm && kinds[f + 1] == FrameKind::kVideo && !repeats[f] &&
        CutAt(measures, f) && BothMove(measures[f], settings))
      kinds[f] = FrameKind::kVideo;
  // Film shorter than a cycle after video, up to more video or, `toClipEnd`, the clip's end,
  // is video, `withRepeats` or only where none of its frames repeats.
  const auto shortFilmToVideo = [&](bool toClipEnd, bool withRepeats) {
    for (size_t f = 1; f < n;) {
      size_t end = f;
      bool repeat = false;
      for (; end < n && kinds[end] == FrameKind::kFilm; ++end) repeat = repeat || repeats[end];
      if ((withRepeats || !repeat) && end - f < static_cast<size_t>(cadence::kCadenceLength) &&
          kinds[f - 1] == FrameKind::kVideo &&
          (end == n ? toClipEnd : kinds[end] == FrameKind::kVideo))
        for (size_t i = f; i < end; ++i) kinds[i] = FrameKind::kVideo;
      f = end + 1;
    }
  };
  // 60i whose motion turns about leaves one field all but still for a frame: no repeat, and
  // video on either side.
  shortFilmToVideo(false, false);
  // Short stretches that look like video are film's repeats blurred by a lossy encoding, or,
  // where nothing moved, a still.
  for (size_t f = 0; f < n;) {
    size_t end = f;
    while (end < n && kinds[end] == FrameKind::kVideo) ++end;
    if (end - f < static_cast<size_t>(settings.videoRun))
      for (size_t i = f; i < end; ++i)
        kinds[i] = Moving(measures[i], settings) ? FrameKind::kFilm : FrameKind::kStill;
    f = std::max(end, f + 1);
  }
  // And with repeats, up to the clip's end too, once video stands: a small shape that moves,
  // for a frame, on the rows of one field only leaves the other as it was, byte for byte, but
  // no pulldown repeats a field without a cycle of film around it.
  shortFilmToVideo(true, true);
  Paths best;
  if (start != nullptr) {
    choice.fieldOrderSwapped = start->fieldOrderSwapped;
    best = FindPaths(measures, kinds, start->fieldOrderSwapped, settings);
  } else {
    Paths clear = FindPaths(measures, kinds, false, settings);
    Paths swapped = FindPaths(measures, kinds, true, settings);
    choice.fieldOrderSwapped = swapped.total < clear.total;
    const double worse = std::max(clear.total, swapped.total);
    const double better = std::min(clear.total, swapped.total);
    choice.fieldOrderConfidence = worse > 0 ? std::clamp((worse - better) / worse, 0.0, 1.0) : 0.0;
    if (settings.declaredFieldOrderSwapped &&
        choice.fieldOrderConfidence < settings.declaredOrderBelow) {
      choice.fieldOrderSwapped = *settings.declaredFieldOrderSwapped;
      choice.fieldOrderDeclared = true;
    }
    best = std::move(choice.fieldOrderSwapped ? swapped : clear);
  }

  // Video out of step in the order chosen is video, each frame woven or not on its own.
  for (size_t f = 0; f < n; ++f)
    if (best.outOfStep[f]) kinds[f] = FrameKind::kVideo;

  const SearchStart fromFirst;
  choice.pathPhases = TracePhases(best, settings, start != nullptr ? *start : fromFirst);
  choice.phases = choice.pathPhases;
  // Frames up to the start's are decided: only the breaks after it may move.
  size_t decided = 0;
  if (start != nullptr && start->frame >= 0) {
    decided = static_cast<size_t>(start->frame) + 1;
    choice.phases[decided - 1] = start->phase;
  }
  SettleBreaks(measures, best, choice.fieldOrderSwapped, settings, decided, choice.phases);
  choice.margins.resize(n);
  for (size_t f = 0; f < n; ++f) {
    const size_t chosen = choice.phases[f];
    const double through = best.forward[f][chosen] + best.backward[f][chosen];
    double runnerUp = std::numeric_limits<double>::infinity();
    for (size_t p = 0; p < static_cast<size_t>(cadence::kCadenceLength); ++p)
      if (p != chosen) runnerUp = std::min(runnerUp, best.forward[f][p] + best.backward[f][p]);
    choice.margins[f] = runnerUp - through;
    if (f < decided) continue;
    // Out of step, the two woven phases give the same picture.
    if (choice.margins[f] < settings.closeMargin && !best.outOfStep[f])
      choice.closeCalls.push_back(static_cast<int32_t>(f));
    if (f > 0 && choice.phases[f] != cadence::NextPhase(choice.phases[f - 1]))
      choice.breaks.push_back(static_cast<int32_t>(f));
  }

  FrameRun run;
  for (size_t f = 0; f <= n; ++f) {
    const FrameKind kind = f < n ? kinds[f] : FrameKind::kFilm;
    const bool outOfStep = f < n && best.outOfStep[f];
    if (f < n && kind == run.kind && outOfStep == run.outOfStep && run.count > 0) {
      ++run.count;
      continue;
    }
    if (run.kind != FrameKind::kFilm && run.count >= settings.namedRun)
      choice.runsWithoutCadence.push_back(run);
    run = FrameRun{static_cast<int32_t>(f), 1, kind, outOfStep};
  }
  return choice;
}

}  // namespace

PhaseChoice ChoosePhases(std::span<const FrameMeasures> measures, const SearchSettings& settings) {
  return Choose(measures, settings, nullptr);
}

PhaseChoice ChoosePhases(std::span<const FrameMeasures> measures, const SearchStart& start,
                         const SearchSettings& settings) {
  return Choose(measures, settings, &start);
}

}  // namespace analysis
