#include "analysis/clip_report.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "analysis/drop_plan.h"
#include "cadence/cycle.h"

namespace analysis {
namespace {

// Where one field of the picture the plug-in builds comes from: a frame and a parity
// (0 the even rows, 1 the odd rows).
struct FieldSource {
  int32_t frame;
  int32_t parity;
};

FieldSource Source(int32_t frame, int32_t parity, int32_t phase, bool swapped) {
  if (!cadence::IsWoven(phase)) return {frame, parity};
  return {parity == cadence::PreviousFieldParity(swapped) ? std::max(frame - 1, 0) : frame, parity};
}

// Frame `f` lies in a stretch of video a field out of step, whose frames follow no cycle.
bool OutOfStepAt(const PhaseChoice& choice, int32_t f) {
  return std::any_of(choice.runsWithoutCadence.begin(), choice.runsWithoutCadence.end(),
                     [&](const FrameRun& run) {
                       return run.outOfStep && f >= run.first && f < run.first + run.count;
                     });
}

// One frame in this many that move, keeping a field byte for byte, says the clip kept every
// level.
constexpr size_t kExactShare = 5;

class Pictures {
 public:
  Pictures(std::span<const FrameMeasures> measures, const PhaseChoice& choice,
           const SearchSettings& settings)
      : measures_(measures), choice_(choice), settings_(settings) {
    // Pulldown's repeats in a clip that kept every level are exact: where a fifth or more of
    // the frames that move keep a field byte for byte (telecined film, two in five), a field
    // that changed at all shows another picture, however little it moved (slow film).
    size_t moving = 0;
    size_t exact = 0;
    for (const FrameMeasures& m : measures) {
      const FieldMotion motion = MotionOf(m, settings.stillChange);
      moving += motion.moving ? 1 : 0;
      exact += motion.exact ? 1 : 0;
    }
    keptEveryLevel_ = moving > 0 && kExactShare * exact >= moving;
  }

  // Whether the frame shows the same picture as the frame before it, judged field by field:
  // the same field, or fields that did not change from one frame to the next.
  bool RepeatsPrevious(int32_t frame) const { return SamePicture(frame, false); }

  // Whether it shows that picture only because the film held it: the cycle runs on into the
  // frame, and some field of the picture that did not change is one the cycle says is a new
  // film frame's, not the one the pulldown repeated. Shown again, it is shown as the film did.
  bool HoldsPrevious(int32_t frame) const {
    return frame > 0 && RunsOn(frame) && SamePicture(frame, false) && !SamePicture(frame, true);
  }

  // Whether the frame shows the picture before it again where the cycle breaks: pulldown
  // repeats a picture only as its cycle runs on, so there it is the picture held on.
  bool HeldAcrossBreak(int32_t frame) const {
    return frame > 0 && !RunsOn(frame) && SamePicture(frame, false);
  }

  // Whether the frame weaves a field of the frame before, shown as it stands, into a picture
  // that combs plainly less than the frame itself does: the weave pairs the fields of one
  // picture. Where the two comb about alike (a slow steady move), a weave of two like pictures
  // cannot be told from a whole one.
  bool WeavesOn(int32_t frame) const {
    const auto& phases = choice_.phases;
    const auto at = static_cast<size_t>(frame);
    const FrameMeasures& m = measures_[at];
    return frame > 0 && cadence::IsWoven(phases[at]) && !cadence::IsWoven(phases[at - 1]) &&
           settings_.interlacedApart * CombShown(m, choice_.fieldOrderSwapped, true) <
               CombShown(m, choice_.fieldOrderSwapped, false);
  }

 private:
  bool SamePicture(int32_t frame, bool byPulldownOnly) const {
    if (frame <= 0) return false;
    for (int32_t parity = 0; parity < 2; ++parity)
      if (!SameField(Field(frame, parity), Field(frame - 1, parity), byPulldownOnly)) return false;
    return true;
  }

  bool RunsOn(int32_t frame) const {
    const auto& phases = choice_.phases;
    return phases[static_cast<size_t>(frame)] ==
           cadence::NextPhase(phases[static_cast<size_t>(frame) - 1]);
  }

  FieldSource Field(int32_t frame, int32_t parity) const {
    return Source(frame, parity, choice_.phases[static_cast<size_t>(frame)],
                  choice_.fieldOrderSwapped);
  }

  // With `byPulldownOnly`, where the cycle runs on only the field it says repeats counts.
  bool Unchanged(int32_t frame, int32_t parity, bool byPulldownOnly) const {
    const bool repeats = CadenceRepeats(frame, parity);
    if (byPulldownOnly && !repeats && RunsOn(frame)) return false;
    const FrameMeasures& m = measures_[static_cast<size_t>(frame)];
    // Out of step, the fields of a frame belong to two pictures, which move by different
    // amounts: only a field that did not change at all is the same.
    if (OutOfStepAt(choice_, frame))
      return FieldChange(m, parity) <= settings_.stillChange &&
             FieldMoved(m, parity) <= kChangedFloor;
    if (keptEveryLevel_) return FieldChange(m, parity) == 0 && m.colourChange[parity] == 0;
    // A frame that all but repeats the one before between frames that change holds its picture,
    // whatever an encoding stirred.
    if (ShowsAgainBetween(measures_, static_cast<size_t>(frame))) return true;
    const FieldMotion motion = MotionOf(m, settings_.stillChange);
    const double ratio = repeats ? settings_.cadenceRepeatRatio : settings_.repeatRatio;
    return !motion.moving || motion.Of(parity) < ratio * motion.Most();
  }

  // Whether the cycle, running on from the frame before, says this field repeats: the field
  // that a frame of phase 0 takes from itself, after a frame of phase 4.
  bool CadenceRepeats(int32_t frame, int32_t parity) const {
    const auto& phases = choice_.phases;
    const int32_t phase = phases[static_cast<size_t>(frame)];
    return frame > 0 && parity != cadence::PreviousFieldParity(choice_.fieldOrderSwapped) &&
           phase == 0 && phase == cadence::NextPhase(phases[static_cast<size_t>(frame) - 1]);
  }

  bool SameField(FieldSource a, FieldSource b, bool byPulldownOnly) const {
    for (int32_t f = std::min(a.frame, b.frame) + 1; f <= std::max(a.frame, b.frame); ++f)
      if (!Unchanged(f, a.parity, byPulldownOnly)) return false;
    return true;
  }

  std::span<const FrameMeasures> measures_;
  const PhaseChoice& choice_;
  const SearchSettings& settings_;
  bool keptEveryLevel_ = false;
};

// The facts the drop plan goes by: which frames comb, which repeat the picture before, and
// which hold a still picture.
FrameFacts FactsOf(const Pictures& pictures, const PhaseChoice& choice,
                   const std::vector<CombedFrame>& combed) {
  const size_t n = choice.phases.size();
  FrameFacts facts;
  facts.combs.assign(n, false);
  for (const CombedFrame& c : combed) facts.combs[static_cast<size_t>(c.frame)] = true;
  facts.repeats.assign(n, false);
  for (size_t f = 1; f < n; ++f)
    facts.repeats[f] =
        !facts.combs[f] && !facts.combs[f - 1] && pictures.RepeatsPrevious(static_cast<int32_t>(f));
  // A held picture is shown as long as it is held: its frames repeat it, but no more often
  // than the film did. So are a still stretch's, video's that holds its pictures (footage
  // shot at 10 or 15 a second), which has no pulldown to repeat one, and the pictures that
  // animation drawn on twos or threes holds, where the cycle runs on.
  facts.held.assign(n, false);
  for (const FrameRun& run : choice.runsWithoutCadence)
    for (int32_t f = run.first; f < run.first + run.count; ++f)
      if (run.kind == FrameKind::kStill || facts.repeats[static_cast<size_t>(f)])
        facts.held[static_cast<size_t>(f)] = true;
  for (size_t f = 1; f < n; ++f)
    if (facts.repeats[f] && pictures.HoldsPrevious(static_cast<int32_t>(f))) facts.held[f] = true;
  // A picture held on over a frame that breaks the cycle (30p out of step whose footage holds
  // its pictures, each change a break) is shown again no more often than the footage did.
  for (size_t f = 2; f < n; ++f)
    if (facts.repeats[f] && facts.held[f - 1] && pictures.HeldAcrossBreak(static_cast<int32_t>(f)))
      facts.held[f] = true;
  // A frame shown as it stands whose field the next frame weaves into a whole picture: were it
  // whole, the weave shows its picture; were it not, it mixes that picture's field with one of
  // a picture no frame shows whole (a cut's first field, beside a like picture that hides the
  // combing). Either way leaving it out loses nothing, though the field the next frame takes
  // from itself differs from its own, which is all that RepeatsPrevious goes by.
  facts.wovenOn.assign(n, false);
  for (size_t f = 1; f < n; ++f)
    facts.wovenOn[f] =
        !facts.combs[f] && !facts.combs[f - 1] && pictures.WeavesOn(static_cast<int32_t>(f));
  return facts;
}

// A frame passed through just before a frame of phase 2 mixes two pictures, however little
// the combing shows: the frame after it repeats one of its fields and, itself whole, pairs
// that field with a new one of the same picture, so this frame's other field belongs to a
// picture before. The cadence never puts a passed frame there; a cut does, and between two
// pictures that barely differ (a slow zoom, a fade) the combing measure misses it.
bool MixedBeforeRepeat(std::span<const FrameMeasures> measures, const PhaseChoice& choice,
                       const SearchSettings& settings, size_t f) {
  if (f + 1 >= measures.size() || choice.phases[f + 1] != 2) return false;
  if (OutOfStepAt(choice, static_cast<int32_t>(f + 1))) return false;
  const FieldMotion motion = MotionOf(measures[f + 1], settings.stillChange);
  const int32_t repeatedParity = cadence::PreviousFieldParity(choice.fieldOrderSwapped);
  const double fresh = motion.Of(1 - repeatedParity);
  return motion.moving && fresh > 0 && motion.Of(repeatedParity) < settings.repeatRatio * fresh;
}

std::vector<CombedFrame> FindCombed(std::span<const FrameMeasures> measures,
                                    const PhaseChoice& choice, const SearchSettings& settings) {
  std::vector<CombedFrame> combed;
  const size_t n = measures.size();
  const std::vector<double> whole = WholeCombing(measures, choice.fieldOrderSwapped);
  // Where the combing misleads, the whole pictures comb as much as any: only a field missing
  // its repeat tells a mix.
  const std::vector<bool> misleads = CombingMisleads(measures, choice.fieldOrderSwapped, settings);
  for (size_t f = 0; f < n; ++f) {
    auto combs = [&](double comb) {
      return !misleads[f] && comb > settings.combedOverWhole * whole[f] + settings.combFloor;
    };
    const bool woven = cadence::IsWoven(choice.phases[f]);
    const double shown = CombShown(measures[f], choice.fieldOrderSwapped, woven);
    const double other = CombShown(measures[f], choice.fieldOrderSwapped, !woven);
    if (combs(shown) || (!woven && MixedBeforeRepeat(measures, choice, settings, f)))
      combed.push_back({static_cast<int32_t>(f),
                        combs(other) ? CombReason::kOrphanField : CombReason::kCadence});
  }
  return combed;
}

// A cut can leave a picture with one field beside it, and on busy pictures (fine texture,
// much detail) the combing measure cannot tell it from a whole one: the frames on both sides
// of every break are to be looked at, and so is frame 0 where it is woven: its weave has no
// frame before it, so it is whole only if the clip starts whole. So are the woven frames just
// after a stretch of video, where the cycle may run on from the video with no break: the first
// takes a field from a frame of video (of 60i, which combs as it stands, the measures around it
// cannot tell a weave that combs either).
std::vector<int32_t> BreakNeighbours(const PhaseChoice& choice, int32_t frameCount) {
  // Inside a stretch of video the cycle breaks every third frame only to pass every frame
  // through, and every frame of video is whole: those breaks have nothing to look at.
  const auto insideVideo = [&](int32_t b) {
    return std::any_of(choice.runsWithoutCadence.begin(), choice.runsWithoutCadence.end(),
                       [&](const FrameRun& run) {
                         return run.kind == FrameKind::kVideo && b - 1 > run.first &&
                                b + 1 < run.first + run.count;
                       });
  };
  std::vector<int32_t> frames;
  if (!choice.phases.empty() && cadence::IsWoven(choice.phases[0])) frames.push_back(0);
  for (int32_t b : choice.breaks)
    if (!insideVideo(b)) frames.insert(frames.end(), {b - 1, b});
  // Video out of step is woven by its own combing, frame by frame.
  for (const FrameRun& run : choice.runsWithoutCadence)
    if (run.kind == FrameKind::kVideo)
      for (int32_t f = run.first + run.count;
           f < frameCount && cadence::IsWoven(choice.phases[static_cast<size_t>(f)]) &&
           !OutOfStepAt(choice, f);
           ++f)
        frames.push_back(f);
  return frames;
}

// Whether the cycle that `frame`'s phase puts it in runs whole through both its repeats and
// shows them, as far as its frames move: the frame of phase 0 repeats the field it takes from
// itself, the frame of phase 2 the field it takes from the frame before. A field of 60i that
// barely changes shows one now and then; pulldown shows both.
bool CycleShowsRepeats(std::span<const FrameMeasures> measures, const PhaseChoice& choice,
                       int32_t frame, const SearchSettings& settings) {
  const int32_t previousParity = cadence::PreviousFieldParity(choice.fieldOrderSwapped);
  const int32_t start = frame - choice.phases[static_cast<size_t>(frame)];
  int32_t shown = 0;
  for (const int32_t phase : {0, 2}) {
    const int32_t g = start + phase;
    if (g < 0 || g >= static_cast<int32_t>(measures.size()) ||
        choice.phases[static_cast<size_t>(g)] != phase)
      return false;
    const FieldMotion motion = MotionOf(measures[static_cast<size_t>(g)], settings.stillChange);
    if (!motion.moving) continue;
    const int32_t repeated = phase == 0 ? 1 - previousParity : previousParity;
    if (motion.Of(repeated) >= settings.repeatRatio * motion.Of(1 - repeated)) return false;
    ++shown;
  }
  return shown > 0;
}

// The stretch without cadence each of `frames` frames belongs to, or none.
std::vector<const FrameRun*> RunsByFrame(const PhaseChoice& choice, size_t frames) {
  std::vector<const FrameRun*> runAt(frames, nullptr);
  for (const FrameRun& run : choice.runsWithoutCadence)
    for (int32_t f = run.first; f < std::min(run.first + run.count, static_cast<int32_t>(frames));
         ++f)
      runAt[static_cast<size_t>(f)] = &run;
  return runAt;
}

// The search takes no stretch shorter than videoRun for video, and a cycle carried through a
// still stretch may not fit the pictures that move after it. So beside a stretch of video, and
// after a still one, frames that move in both fields where no repeat shows the cycle their
// phases follow may be video woven or passed as film: they are to be looked at, up to videoRun
// of them, as far as the first that moves in one field alone or whose cycle shows its repeats.
// Frames between two still stretches are not: whatever the phases, they change one held picture
// for the next, and the stretches frame the change.
std::vector<int32_t> UncadencedNeighbours(std::span<const FrameMeasures> measures,
                                          const PhaseChoice& choice,
                                          const SearchSettings& settings) {
  const auto n = static_cast<int32_t>(measures.size());
  const std::vector<const FrameRun*> runAt = RunsByFrame(choice, measures.size());
  const auto bothMove = [&](const FrameMeasures& m) {
    return std::min(m.evenChange, m.oddChange) > settings.stillChange;
  };
  std::vector<int32_t> frames;
  for (const FrameRun& run : choice.runsWithoutCadence)
    for (const int32_t step : {-1, 1}) {
      const bool still = run.kind == FrameKind::kStill;
      if (still && step < 0) continue;
      std::vector<int32_t> beside;
      int32_t f = step < 0 ? run.first - 1 : run.first + run.count;
      for (; static_cast<int32_t>(beside.size()) < settings.videoRun - 1 && f >= 0 && f < n;
           f += step) {
        const auto at = static_cast<size_t>(f);
        if (runAt[at] != nullptr || !bothMove(measures[at]) ||
            CycleShowsRepeats(measures, choice, f, settings))
          break;
        beside.push_back(f);
      }
      const bool betweenStills = still && f < n && runAt[static_cast<size_t>(f)] != nullptr &&
                                 runAt[static_cast<size_t>(f)]->kind == FrameKind::kStill;
      if (!betweenStills) frames.insert(frames.end(), beside.begin(), beside.end());
    }
  return frames;
}

// A frame of phase 0 weaves the frame before's field with its own other field, which pulldown
// repeated from the frame before: where that field moved as much as the other, it is no repeat,
// and where the weave combs plainly more than the frame as it stands, it may pair two pictures
// that the combing around it, of busier pictures, does not tell from whole ones.
std::vector<int32_t> WovenOverAMove(std::span<const FrameMeasures> measures,
                                    const PhaseChoice& choice, const SearchSettings& settings) {
  const int32_t repeated = 1 - cadence::PreviousFieldParity(choice.fieldOrderSwapped);
  std::vector<int32_t> frames;
  for (size_t f = 1; f < measures.size(); ++f) {
    if (choice.phases[f] != 0) continue;
    const FieldMotion motion = MotionOf(measures[f], settings.stillChange);
    if (motion.moving &&
        motion.Of(repeated) >= settings.cadenceRepeatRatio * motion.Of(1 - repeated) &&
        CombShown(measures[f], choice.fieldOrderSwapped, true) >
            settings.interlacedApart * measures[f].combAsIs)
      frames.push_back(static_cast<int32_t>(f));
  }
  return frames;
}

// A cut in moving pictures where the cycle runs on into the new pictures and breaks within a
// cycle after: the frames from the cut to the break carry the old cycle into pictures that may
// not follow it, and the combing around them, half of the old pictures, cannot tell. Frames of a
// stretch without cadence are left to it.
std::vector<int32_t> CutsBeforeABreak(std::span<const FrameMeasures> measures,
                                      const PhaseChoice& choice, const SearchSettings& settings) {
  const std::vector<const FrameRun*> runAt = RunsByFrame(choice, measures.size());
  std::vector<int32_t> frames;
  for (size_t f = 1; f < measures.size(); ++f) {
    if (runAt[f] != nullptr || !MotionOf(measures[f - 1], settings.stillChange).moving ||
        std::min(measures[f].evenChange, measures[f].oddChange) <= settings.videoChange ||
        !CutAt(measures, f))
      continue;
    const auto cut = static_cast<int32_t>(f);
    const auto next = std::upper_bound(choice.breaks.begin(), choice.breaks.end(), cut - 1);
    if (next == choice.breaks.end() || *next == cut || *next - cut >= cadence::kCadenceLength)
      continue;
    // The frame before the break is beside it already.
    for (int32_t g = cut; g < *next - 1; ++g) frames.push_back(g);
  }
  return frames;
}

// A woven frame at a cut (both its fields changed far more than the frame before moved) whose
// weave combs plainly more than the frame as it stands: the cycle of the pictures before runs
// on into the new ones, and the weave may pair a field of each shot.
std::vector<int32_t> WovenAtACut(std::span<const FrameMeasures> measures, const PhaseChoice& choice,
                                 const SearchSettings& settings) {
  std::vector<int32_t> frames;
  for (size_t f = 1; f < measures.size(); ++f) {
    const FrameMeasures& m = measures[f];
    if (cadence::IsWoven(choice.phases[f]) &&
        std::min(m.evenChange, m.oddChange) > settings.videoChange && CutAt(measures, f) &&
        CombShown(m, choice.fieldOrderSwapped, true) > settings.interlacedApart * m.combAsIs)
      frames.push_back(static_cast<int32_t>(f));
  }
  return frames;
}

// Video of 60 fields a second holds two moments in every frame: it combs as it stands about as
// much as its better weave with the frame before, where a frame of 30p or of film is whole and
// either weave combs plainly more; and its other weave spans three fields and combs more than
// the better one, where slow 30p's weaves, a little above the frame, comb alike.
bool TwoMoments(const FrameMeasures& m, const SearchSettings& settings) {
  const double leastWoven = std::min(m.combWoven[0], m.combWoven[1]);
  const double mostWoven = std::max(m.combWoven[0], m.combWoven[1]);
  return leastWoven <= settings.videoCombing * m.combAsIs &&
         mostWoven > settings.interlacedApart * leastWoven;
}

// The search lets a stretch of video reach up to a cycle into the film it meets where its
// window cannot tell them apart. At an end of interlaced video that meets film, the frames from
// the end to the innermost within that reach that is whole as it stands or a cut (a frame that
// changes far more than the one before) may be film, or mix both: they are to be looked at, not
// counted among the combing; the end frame is, wherever the cut lies.
std::vector<int32_t> InterlacedEnds(std::span<const FrameMeasures> measures,
                                    const std::vector<FrameRun>& interlaced,
                                    const PhaseChoice& choice, const SearchSettings& settings) {
  const auto n = static_cast<int32_t>(measures.size());
  const std::vector<const FrameRun*> runAt = RunsByFrame(choice, measures.size());
  const auto film = [&](int32_t f) {
    return f >= 0 && f < n && runAt[static_cast<size_t>(f)] == nullptr;
  };
  const auto edge = [&](int32_t f) {
    return !TwoMoments(measures[static_cast<size_t>(f)], settings) ||
           CutAt(measures, static_cast<size_t>(f));
  };
  std::vector<int32_t> frames;
  for (const FrameRun& run : interlaced) {
    const int32_t last = std::min(run.first + run.count, n) - 1;
    const int32_t reach = cadence::kCadenceLength - 1;
    if (film(run.first - 1)) {
      int32_t to = run.first;
      for (int32_t f = run.first; f < std::min(run.first + reach, last + 1); ++f)
        if (edge(f)) to = f;
      for (int32_t f = run.first; f <= to; ++f) frames.push_back(f);
    }
    if (film(last + 1)) {
      int32_t from = last;
      for (int32_t f = last; f > std::max(last - reach, run.first - 1); --f)
        if (edge(f)) from = f;
      for (int32_t f = from; f <= last; ++f) frames.push_back(f);
    }
  }
  return frames;
}

// Frames to look at, in order, none of them among the combed.
std::vector<int32_t> FramesToInspect(std::vector<int32_t> frames, int32_t frameCount,
                                     const std::vector<CombedFrame>& combed) {
  std::erase_if(frames, [&](int32_t f) {
    return f < 0 || f >= frameCount ||
           std::any_of(combed.begin(), combed.end(),
                       [&](const CombedFrame& c) { return c.frame == f; });
  });
  std::sort(frames.begin(), frames.end());
  frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
  return frames;
}

// A stretch of video is interlaced where most of its frames hold two moments.
std::vector<FrameRun> InterlacedRuns(std::span<const FrameMeasures> measures,
                                     const PhaseChoice& choice, const SearchSettings& settings) {
  const auto n = static_cast<int32_t>(measures.size());
  std::vector<FrameRun> interlaced;
  for (const FrameRun& run : choice.runsWithoutCadence) {
    // Out of step, a frame's weave with the field before is whole, and it is woven.
    if (run.kind != FrameKind::kVideo || run.outOfStep) continue;
    int32_t twoMoments = 0;
    for (int32_t f = run.first; f < std::min(run.first + run.count, n); ++f)
      twoMoments += TwoMoments(measures[static_cast<size_t>(f)], settings) ? 1 : 0;
    if (2 * twoMoments > run.count) interlaced.push_back(run);
  }
  return interlaced;
}

// Every break of the phases, with the keys pressed there.
std::vector<CadenceBreak> BreaksOf(const PhaseChoice& choice, const std::vector<KeyPress>& keys) {
  const std::vector<uint8_t>& phases = choice.phases;
  const auto phaseBefore = [&](int32_t frame) {
    return frame == 0 ? 0 : cadence::NextPhase(phases[static_cast<size_t>(frame) - 1]);
  };
  std::vector<CadenceBreak> breaks;
  for (const KeyPress& key : keys) {
    if (breaks.empty() || breaks.back().frame != key.frame) {
      CadenceBreak b;
      b.frame = key.frame;
      b.phaseBefore = phaseBefore(key.frame);
      b.phaseAfter = phases[static_cast<size_t>(key.frame)];
      breaks.push_back(b);
    }
    breaks.back().keys.push_back(key);
  }
  // A break whose phase the cycle already gives needs no key but is still a break.
  for (int32_t frame : choice.breaks) {
    const auto at = std::find_if(breaks.begin(), breaks.end(),
                                 [&](const CadenceBreak& b) { return b.frame >= frame; });
    if (at == breaks.end() || at->frame != frame) {
      CadenceBreak b;
      b.frame = frame;
      b.phaseBefore = phaseBefore(frame);
      b.phaseAfter = phases[static_cast<size_t>(frame)];
      breaks.insert(at, b);
    }
  }
  return breaks;
}

}  // namespace

ClipReport MakeReport(std::span<const FrameMeasures> measures, const PhaseChoice& choice,
                      const SearchSettings& settings) {
  return MakeReport(measures, choice, settings, PlanStretch{});
}

ClipReport MakeReport(std::span<const FrameMeasures> measures, const PhaseChoice& choice,
                      const SearchSettings& settings, const PlanStretch& stretch) {
  ClipReport report;
  report.frames = static_cast<int32_t>(measures.size());
  report.choice = choice;
  if (!measures.empty()) {
    report.combed = FindCombed(measures, choice, settings);
    const FrameFacts facts = FactsOf(Pictures(measures, choice, settings), choice, report.combed);
    DropPlan plan = DropPlanner(facts, choice.phases, settings, stretch).Plan();
    // The plan may pass a frame at the clip's end through with another phase.
    report.choice.phases = std::move(plan.phases);
    report.dropMarks = std::move(plan.marks);
    for (const DropWindow& w : plan.windows) {
      report.drops.push_back(w.dropped);
      if (w.losesPicture || w.keepsRepeat) report.troubledWindows.push_back(w);
    }
    report.interlaced = InterlacedRuns(measures, choice, settings);
    std::vector<int32_t> unsure = BreakNeighbours(choice, report.frames);
    for (const std::vector<int32_t>& more :
         {UncadencedNeighbours(measures, report.choice, settings),
          WovenOverAMove(measures, report.choice, settings),
          CutsBeforeABreak(measures, choice, settings),
          WovenAtACut(measures, report.choice, settings),
          InterlacedEnds(measures, report.interlaced, choice, settings)})
      unsure.insert(unsure.end(), more.begin(), more.end());
    report.toInspect = FramesToInspect(std::move(unsure), report.frames, report.combed);
  }
  report.keys = KeysForPhases(report.choice.phases);
  report.breaks = BreaksOf(report.choice, report.keys);
  report.summary = SummaryOf(report);
  return report;
}

ReportSummary SummaryOf(const ClipReport& report) {
  ReportSummary summary;
  const auto frames = static_cast<size_t>(std::max(report.frames, 0));
  std::vector<bool> dropped(frames, false);
  for (int32_t d : report.drops)
    if (d >= 0 && static_cast<size_t>(d) < frames) dropped[static_cast<size_t>(d)] = true;
  // Frames the report names already, each counted once: combing, or to look at.
  std::vector<bool> named(frames, false);
  summary.written = report.frames;
  for (int32_t d : report.drops) summary.written -= d >= 0 ? 1 : 0;
  for (const CombedFrame& c : report.combed) {
    summary.combing += dropped[static_cast<size_t>(c.frame)] ? 0 : 1;
    named[static_cast<size_t>(c.frame)] = true;
  }
  for (int32_t f : report.toInspect) {
    summary.toInspect += dropped[static_cast<size_t>(f)] ? 0 : 1;
    named[static_cast<size_t>(f)] = true;
  }
  for (const FrameRun& run : report.interlaced)
    for (int32_t f = run.first; f < std::min(run.first + run.count, report.frames); ++f)
      summary.combingAsItStands +=
          named[static_cast<size_t>(f)] || dropped[static_cast<size_t>(f)] ? 0 : 1;
  summary.combing += summary.combingAsItStands;
  for (const DropWindow& w : report.troubledWindows) {
    summary.lost += w.losesPicture ? 1 : 0;
    summary.twice += w.repeatsKept;
  }
  summary.wholePictures = summary.written - summary.combing - summary.twice;
  summary.keys = static_cast<int32_t>(report.keys.size());
  summary.marks = static_cast<int32_t>(report.dropMarks.size());
  return summary;
}

std::string FrameListText(std::span<const int32_t> frames) {
  std::string text;
  for (size_t i = 0; i < frames.size();) {
    size_t last = i;
    while (last + 1 < frames.size() && frames[last + 1] == frames[last] + 1) ++last;
    if (!text.empty()) text += ',';
    text += std::to_string(frames[i]);
    if (last > i) text += '-' + std::to_string(frames[last]);
    i = last + 1;
  }
  return text;
}

bool Telecined(const ClipReport& report) {
  int32_t without = 0;
  for (const FrameRun& run : report.choice.runsWithoutCadence) without += run.count;
  return without + 1 < report.frames;
}

}  // namespace analysis
