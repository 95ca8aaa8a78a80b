#include "analysis/drop_plan.h"

#include <algorithm>
#include <limits>

#include "cadence/cycle.h"
#include "cadence/mod5.h"

namespace analysis {
namespace {

constexpr int32_t kWindow = cadence::kCadenceLength;

}  // namespace

DropPlanner::DropPlanner(const FrameFacts& facts, std::span<const uint8_t> phases,
                         const SearchSettings& settings, const PlanStretch& stretch)
    : facts_(facts),
      phases_(phases),
      goesOn_(stretch.goesOn),
      frames_(static_cast<int32_t>(phases.size())) {
  const EditSave save(phases, settings.editCapacity);
  const int32_t windows = (frames_ + kWindow - 1) / kWindow;
  for (int32_t w = 0; w < windows; ++w) {
    firstChoice_.push_back(choices_.size());
    const int32_t first = kWindow * w;
    if (static_cast<size_t>(w) < stretch.decidedDrops.size()) {
      choices_.push_back({stretch.decidedDrops[static_cast<size_t>(w)], Way::kDefault});
      continue;
    }
    const int32_t byDefault = save.DefaultDrop(first);
    const int32_t end = std::min(first + kWindow, frames_);
    choices_.push_back({byDefault < frames_ ? byDefault : kNone, Way::kDefault});
    for (int32_t f = first; f < end; ++f)
      if (f != byDefault) choices_.push_back({f, Way::kMark});
    if (w == windows - 1 && !goesOn_ && byDefault < frames_ && end < first + kWindow) {
      const std::vector<uint8_t> lowered = LoweredAtTheEnd();
      if (EditSave(lowered, settings.editCapacity).DefaultDrop(first) >= frames_)
        choices_.push_back({kNone, Way::kPastTheEnd});
    }
  }
  firstChoice_.push_back(choices_.size());
}

std::vector<uint8_t> DropPlanner::LoweredAtTheEnd() const {
  std::vector<uint8_t> phases(phases_.begin(), phases_.end());
  for (int32_t f = (frames_ - 1) / kWindow * kWindow; f < frames_; ++f)
    if (phases[static_cast<size_t>(f)] == kWindow - 1) phases[static_cast<size_t>(f)] = kWindow - 2;
  return phases;
}

size_t DropPlanner::Count(int32_t w) const {
  return w < 0 ? 1
               : firstChoice_[static_cast<size_t>(w) + 1] - firstChoice_[static_cast<size_t>(w)];
}

int32_t DropPlanner::Dropped(int32_t w, size_t choice) const {
  return w < 0 || w >= Windows() ? kNone
                                 : choices_[firstChoice_[static_cast<size_t>(w)] + choice].dropped;
}

// The picture lost by dropping b, with a and c dropped in the windows around it: 1 or 0.
int32_t DropPlanner::Loss(int32_t a, int32_t b, int32_t c) const {
  const auto at = [](int32_t f) { return static_cast<size_t>(f); };
  if (b == kNone || facts_.combs[at(b)]) return 0;
  const auto kept = [&](int32_t f) { return f >= 0 && f < frames_ && f != a && f != b && f != c; };
  // Frame 0 at phase 0 is woven with itself: by the cycle its first field belongs to a
  // picture whose other field lies before the clip, and its second field to the picture that
  // frame 1, woven with it at phase 1, shows whole. Leaving it out loses nothing. (At phase 1
  // the cycle says the same, but a clip of video passed through may start there too, whose
  // frame 0 is a picture of its own.)
  const bool openingMix = b == 0 && frames_ > 1 && phases_[0] == 0 && phases_[1] == 1 && kept(1);
  // The frame after shows it again where it repeats it, or weaves in a field of it whole.
  const bool shownAfter =
      b + 1 < frames_ && kept(b + 1) && (facts_.repeats[at(b + 1)] || facts_.wovenOn[at(b + 1)]);
  const bool shown = openingMix || (facts_.repeats[at(b)] && kept(b - 1)) || shownAfter ||
                     (b + 1 == frames_ && goesOn_);
  return shown ? 0 : 1;
}

// Pictures written twice by the pairs of frames that end in window w, with a dropped in the
// window before and b in w.
int32_t DropPlanner::Twice(int32_t w, int32_t a, int32_t b) const {
  int32_t twice = 0;
  for (int32_t f = kWindow * w; f < std::min(kWindow * w + kWindow, frames_); ++f) {
    const auto i = static_cast<size_t>(f);
    if (facts_.repeats[i] && !facts_.held[i] && f != b && f - 1 != b && f - 1 != a) ++twice;
  }
  return twice;
}

// What a choice costs within its own window: the frames that comb and stay, and its mark.
PlanCost DropPlanner::Own(int32_t w, size_t choice) const {
  const Choice& c = choices_[firstChoice_[static_cast<size_t>(w)] + choice];
  PlanCost cost{0, 0, c.way == Way::kDefault ? 0 : 1};
  for (int32_t f = kWindow * w; f < std::min(kWindow * w + kWindow, frames_); ++f)
    cost.flawed += facts_.combs[static_cast<size_t>(f)] && f != c.dropped ? 1 : 0;
  return cost;
}

DropPlan DropPlanner::Plan() const {
  DropPlan plan;
  plan.phases.assign(phases_.begin(), phases_.end());
  const int32_t windows = Windows();
  if (windows == 0) return plan;
  constexpr PlanCost kUnreached{std::numeric_limits<int32_t>::max() / 2, 0, 0};
  // cost[j * Count(w) + k]: the cheapest plan up to window w with choice j in window w - 1 and
  // k in w. back holds, for each window from 2 on and each such pair, the choice of window
  // w - 2 that it came from.
  std::vector<PlanCost> cost(Count(0));
  for (size_t k = 0; k < Count(0); ++k)
    cost[k] = PlanCost{0, Twice(0, kNone, Dropped(0, k)), 0} + Own(0, k);
  std::vector<uint32_t> back;
  std::vector<size_t> backStart(static_cast<size_t>(windows) + 1, 0);
  std::vector<PlanCost> next;
  for (int32_t w = 1; w < windows; ++w) {
    const size_t before = Count(w - 2), mid = Count(w - 1), now = Count(w);
    next.assign(mid * now, kUnreached);
    backStart[static_cast<size_t>(w)] = back.size();
    back.resize(back.size() + mid * now, 0);
    for (size_t i = 0; i < before; ++i)
      for (size_t j = 0; j < mid; ++j)
        for (size_t k = 0; k < now; ++k) {
          const int32_t a = Dropped(w - 2, i), b = Dropped(w - 1, j), c = Dropped(w, k);
          const PlanCost total =
              cost[i * mid + j] + PlanCost{Loss(a, b, c), Twice(w, b, c), 0} + Own(w, k);
          if (total < next[j * now + k]) {
            next[j * now + k] = total;
            back[backStart[static_cast<size_t>(w)] + j * now + k] = static_cast<uint32_t>(i);
          }
        }
    cost.swap(next);
  }
  // The last window's drop has nothing after it.
  const int32_t last = windows - 1;
  const size_t lastBefore = Count(last - 1), lastCount = Count(last);
  size_t bestI = 0, bestJ = 0;
  PlanCost best = kUnreached;
  for (size_t i = 0; i < lastBefore; ++i)
    for (size_t j = 0; j < lastCount; ++j) {
      const PlanCost total = cost[i * lastCount + j] +
                             PlanCost{Loss(Dropped(last - 1, i), Dropped(last, j), kNone), 0, 0};
      if (total < best) {
        best = total;
        bestI = i;
        bestJ = j;
      }
    }
  std::vector<size_t> picked(static_cast<size_t>(windows));
  picked[static_cast<size_t>(last)] = bestJ;
  if (last >= 1) picked[static_cast<size_t>(last - 1)] = bestI;
  for (int32_t w = last; w >= 2; --w) {
    const size_t at = backStart[static_cast<size_t>(w)] +
                      picked[static_cast<size_t>(w - 1)] * Count(w) +
                      picked[static_cast<size_t>(w)];
    picked[static_cast<size_t>(w - 2)] = back[at];
  }

  const auto drop = [&](int32_t w) {
    return w >= 0 && w < windows ? Dropped(w, picked[static_cast<size_t>(w)]) : kNone;
  };
  for (int32_t w = 0; w < windows; ++w) {
    const Choice& c =
        choices_[firstChoice_[static_cast<size_t>(w)] + picked[static_cast<size_t>(w)]];
    if (c.way == Way::kMark) plan.marks.push_back(c.dropped);
    if (c.way == Way::kPastTheEnd) plan.phases = LoweredAtTheEnd();
    DropWindow window;
    window.first = kWindow * w;
    window.dropped = drop(w);
    window.marked = c.way == Way::kMark;
    window.losesPicture = Loss(drop(w - 1), drop(w), drop(w + 1)) > 0;
    window.repeatsKept = Twice(w, drop(w - 1), drop(w));
    window.keepsRepeat = window.repeatsKept > 0;
    plan.windows.push_back(window);
  }
  return plan;
}

}  // namespace analysis
