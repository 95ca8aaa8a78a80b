#include "analysis/clip_report.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace analysis {
namespace {

// Where one field of the picture the plug-in builds comes from: a frame and a parity
// (0 the even rows, 1 the odd rows).
struct FieldSource {
  int32_t frame;
  int32_t parity;
};

FieldSource Source(int32_t frame, int32_t parity, int32_t phase, bool swapped) {
  if (phase >= 2) return {frame, parity};
  return {parity == PreviousFieldParity(swapped) ? std::max(frame - 1, 0) : frame, parity};
}

class Pictures {
 public:
  Pictures(std::span<const FrameMeasures> measures, const PhaseChoice& choice,
           const SearchSettings& settings)
      : measures_(measures), choice_(choice), settings_(settings) {}

  // Whether the frame shows the same picture as the frame before it, judged field by field:
  // the same field, or fields that the pulldown repeated from one frame to the next.
  bool RepeatsPrevious(int32_t frame) const {
    if (frame <= 0) return false;
    for (int32_t parity = 0; parity < 2; ++parity)
      if (!SameField(Field(frame, parity), Field(frame - 1, parity))) return false;
    return true;
  }

 private:
  FieldSource Field(int32_t frame, int32_t parity) const {
    return Source(frame, parity, choice_.phases[static_cast<size_t>(frame)],
                  choice_.fieldOrderSwapped);
  }

  bool Unchanged(int32_t frame, int32_t parity) const {
    const FrameMeasures& m = measures_[static_cast<size_t>(frame)];
    const double change = FieldChange(m, parity);
    const double ratio =
        CadenceRepeats(frame, parity) ? settings_.cadenceRepeatRatio : settings_.repeatRatio;
    return change <= settings_.stillChange || change < ratio * std::max(m.evenChange, m.oddChange);
  }

  // Whether the cycle, running on from the frame before, says this field repeats: the field
  // that a frame of phase 0 takes from itself, after a frame of phase 4.
  bool CadenceRepeats(int32_t frame, int32_t parity) const {
    const auto& phases = choice_.phases;
    return frame > 0 && parity != PreviousFieldParity(choice_.fieldOrderSwapped) &&
           phases[static_cast<size_t>(frame)] == 0 && phases[static_cast<size_t>(frame) - 1] == 4;
  }

  bool SameField(FieldSource a, FieldSource b) const {
    for (int32_t f = std::min(a.frame, b.frame) + 1; f <= std::max(a.frame, b.frame); ++f)
      if (!Unchanged(f, a.parity)) return false;
    return true;
  }

  std::span<const FrameMeasures> measures_;
  const PhaseChoice& choice_;
  const SearchSettings& settings_;
};

// The frame a 24 fps save leaves out of the window of five starting at `first` when nothing
// is marked: the first of the window's highest phase. Past the clip's end the last frame's
// cycle runs on, as the plug-in's table does, so a window cut short by the end may drop a
// frame that is not there.
int32_t DefaultDrop(const std::vector<uint8_t>& phases, int32_t first) {
  const auto n = static_cast<int32_t>(phases.size());
  auto phaseAt = [&](int32_t f) {
    return f < n ? phases[static_cast<size_t>(f)]
                 : (phases[static_cast<size_t>(n - 1)] + f - n + 1) % 5;
  };
  int32_t drop = first;
  for (int32_t f = first + 1; f < first + 5; ++f)
    if (phaseAt(f) > phaseAt(drop)) drop = f;
  return drop;
}

// Which frame each window of a 24 fps save leaves out, chosen for the whole clip at once. A
// drop loses its picture unless a neighbour that stays shows it, and that neighbour may lie in
// the next window or the one before, so the choices of neighbouring windows depend on each
// other: a shortest path over pairs of neighbouring windows' drops. A repeat left by a break
// or a loss can sometimes be pushed along a chain of marks to a frame that may go (one that
// combs, or a repeat). Pictures come first: a lost picture costs a hundred marks, a repeat
// thirty, a combed frame that stays twenty, since velbrin-cli sets the marks by itself and a
// user who marks by hand does so once, while a loss stays in every save.
void PlanDrops(const Pictures& pictures, const std::vector<uint8_t>& phases,
               const PlanStretch& stretch, ClipReport& report) {
  const int32_t n = report.frames;
  const auto at = [](int32_t f) { return static_cast<size_t>(f); };
  std::vector<bool> combs(at(n));
  for (const CombedFrame& c : report.combed) combs[at(c.frame)] = true;
  // repeats[f]: frame f shows whole the picture that frame f - 1 shows whole.
  std::vector<bool> repeats(at(n));
  for (int32_t f = 1; f < n; ++f)
    repeats[at(f)] = !combs[at(f)] && !combs[at(f - 1)] && pictures.RepeatsPrevious(f);
  // A held picture is shown as long as it is held: its frames repeat it, but no more often
  // than the film did.
  std::vector<bool> held(at(n));
  for (const FrameRun& run : report.choice.runsWithoutCadence)
    if (run.kind == FrameKind::kStill)
      for (int32_t f = run.first; f < run.first + run.count; ++f) held[at(f)] = true;

  constexpr int32_t kNone = -1;  // the window's drop lies past the clip's end
  constexpr double kLoss = 100, kRepeat = 30, kCombed = 20, kMark = 1;
  const int32_t windows = (n + 4) / 5;
  // Each window's possible drops: first the default, then every other frame, by a mark; a
  // decided window's drop alone.
  std::vector<std::vector<int32_t>> choices(at(windows));
  for (int32_t w = 0; w < windows; ++w) {
    if (at(w) < stretch.decidedDrops.size()) {
      choices[at(w)].push_back(stretch.decidedDrops[at(w)]);
      continue;
    }
    const int32_t byDefault = DefaultDrop(phases, 5 * w);
    choices[at(w)].push_back(byDefault < n ? byDefault : kNone);
    for (int32_t f = 5 * w; f < std::min(5 * w + 5, n); ++f)
      if (f != byDefault) choices[at(w)].push_back(f);
  }
  // The loss of dropping b, with a and c dropped in the windows around it.
  const auto loss = [&](int32_t a, int32_t b, int32_t c) {
    if (b == kNone || combs[at(b)]) return 0.0;
    const auto kept = [&](int32_t f) { return f >= 0 && f < n && f != a && f != b && f != c; };
    const bool shown = (repeats[at(b)] && kept(b - 1)) ||
                       (b + 1 < n && repeats[at(b + 1)] && kept(b + 1)) ||
                       (b + 1 == n && stretch.goesOn);
    return shown ? 0.0 : kLoss;
  };
  // Pictures written twice by the pairs of frames that end in window w.
  const auto twice = [&](int32_t w, int32_t a, int32_t b) {
    double cost = 0;
    for (int32_t f = 5 * w; f < std::min(5 * w + 5, n); ++f)
      if (repeats[at(f)] && !held[at(f)] && f != b && f - 1 != b && f - 1 != a) cost += kRepeat;
    return cost;
  };
  // Frames of window w that comb and stay, with b dropped.
  const auto combedKept = [&](int32_t w, int32_t b) {
    double cost = 0;
    for (int32_t f = 5 * w; f < std::min(5 * w + 5, n); ++f)
      if (combs[at(f)] && f != b) cost += kCombed;
    return cost;
  };

  // cost[i][j]: the cheapest plan up to window w with choice i in window w - 1 and j in w.
  using Table = std::vector<std::vector<double>>;
  std::vector<std::vector<std::vector<int32_t>>> back(at(windows));
  Table cost(1, std::vector<double>(choices[0].size()));
  for (size_t j = 0; j < choices[0].size(); ++j)
    cost[0][j] =
        twice(0, kNone, choices[0][j]) + combedKept(0, choices[0][j]) + (j > 0 ? kMark : 0);
  std::vector<int32_t> before{kNone};
  for (int32_t w = 1; w < windows; ++w) {
    const std::vector<int32_t>& mid = choices[at(w - 1)];
    const std::vector<int32_t>& now = choices[at(w)];
    Table next(mid.size(), std::vector<double>(now.size(), 1e300));
    back[at(w)].assign(mid.size(), std::vector<int32_t>(now.size(), 0));
    for (size_t i = 0; i < before.size(); ++i)
      for (size_t j = 0; j < mid.size(); ++j)
        for (size_t k = 0; k < now.size(); ++k) {
          const double c = cost[i][j] + loss(before[i], mid[j], now[k]) + twice(w, mid[j], now[k]) +
                           combedKept(w, now[k]) + (k > 0 ? kMark : 0);
          if (c < next[j][k]) {
            next[j][k] = c;
            back[at(w)][j][k] = static_cast<int32_t>(i);
          }
        }
    cost = std::move(next);
    before = mid;
  }
  // The last window's drop has nothing after it.
  size_t bestI = 0, bestJ = 0;
  double best = 1e300;
  const std::vector<int32_t>& last = choices[at(windows - 1)];
  for (size_t i = 0; i < before.size(); ++i)
    for (size_t j = 0; j < last.size(); ++j) {
      const double c = cost[i][j] + loss(before[i], last[j], kNone);
      if (c < best) {
        best = c;
        bestI = i;
        bestJ = j;
      }
    }
  std::vector<size_t> picked(at(windows));
  picked[at(windows - 1)] = bestJ;
  if (windows > 1) picked[at(windows - 2)] = bestI;
  for (int32_t w = windows - 1; w >= 2; --w)
    picked[at(w - 2)] = static_cast<size_t>(back[at(w)][picked[at(w - 1)]][picked[at(w)]]);

  const auto drop = [&](int32_t w) {
    return w >= 0 && w < windows ? choices[at(w)][picked[at(w)]] : kNone;
  };
  for (int32_t w = 0; w < windows; ++w) {
    DropWindow window;
    window.first = 5 * w;
    window.dropped = drop(w);
    window.marked = picked[at(w)] > 0;
    window.losesPicture = loss(drop(w - 1), drop(w), drop(w + 1)) > 0;
    window.keepsRepeat = twice(w, drop(w - 1), drop(w)) > 0;
    report.drops.push_back(window.dropped);
    if (window.marked) report.dropMarks.push_back(window.dropped);
    if (window.losesPicture || window.keepsRepeat) report.troubledWindows.push_back(window);
  }
}

// A frame passed through just before a frame of phase 2 mixes two pictures, however little
// the combing shows: the frame after it repeats one of its fields and, itself whole, pairs
// that field with a new one of the same picture, so this frame's other field belongs to a
// picture before. The cadence never puts a passed frame there; a cut does, and between two
// pictures that barely differ (a slow zoom, a fade) the combing measure misses it.
bool MixedBeforeRepeat(std::span<const FrameMeasures> measures, const PhaseChoice& choice,
                       const SearchSettings& settings, size_t f) {
  if (f + 1 >= measures.size() || choice.phases[f + 1] != 2) return false;
  const FrameMeasures& next = measures[f + 1];
  const int32_t repeatedParity = PreviousFieldParity(choice.fieldOrderSwapped);
  const double repeated = FieldChange(next, repeatedParity);
  const double fresh = FieldChange(next, 1 - repeatedParity);
  return fresh > settings.stillChange && repeated < settings.repeatRatio * fresh;
}

void FindCombed(std::span<const FrameMeasures> measures, const PhaseChoice& choice,
                const SearchSettings& settings, ClipReport& report) {
  const size_t n = measures.size();
  const std::vector<double> whole = WholeCombing(measures, choice.fieldOrderSwapped);
  for (size_t f = 0; f < n; ++f) {
    auto combs = [&](double comb) { return comb > 4 * whole[f] + settings.combFloor; };
    const bool woven = choice.phases[f] < 2;
    const double shown = CombShown(measures[f], choice.fieldOrderSwapped, woven);
    const double other = CombShown(measures[f], choice.fieldOrderSwapped, !woven);
    if (combs(shown) || (!woven && MixedBeforeRepeat(measures, choice, settings, f)))
      report.combed.push_back({static_cast<int32_t>(f),
                               combs(other) ? CombReason::kOrphanField : CombReason::kCadence});
  }
}

const char* KindName(FrameKind kind) {
  switch (kind) {
    case FrameKind::kFilm:
      return "film";
    case FrameKind::kStill:
      return "still";
    case FrameKind::kVideo:
      return "video";
  }
  return "film";
}

// A cut can leave a picture with one field beside it, and on busy pictures (fine texture,
// much detail) the combing measure cannot tell it from a whole one: the frames on both sides
// of every break are listed to be looked at unless listed already, and so is frame 0 where it
// is woven: its weave has no frame before it, so it is whole only if the clip starts whole.
void ListBreakNeighbours(const PhaseChoice& choice, ClipReport& report) {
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
  if (!choice.phases.empty() && choice.phases[0] < 2) frames.push_back(0);
  for (int32_t b : choice.breaks)
    if (!insideVideo(b)) frames.insert(frames.end(), {b - 1, b});
  for (int32_t f : frames) {
    const bool listed = std::any_of(report.combed.begin(), report.combed.end(),
                                    [&](const CombedFrame& c) { return c.frame == f; });
    if (f >= 0 && f < report.frames && !listed) report.combed.push_back({f, CombReason::kAtBreak});
  }
  std::sort(report.combed.begin(), report.combed.end(),
            [](const CombedFrame& a, const CombedFrame& b) { return a.frame < b.frame; });
}

const char* ReasonName(CombReason reason) {
  switch (reason) {
    case CombReason::kOrphanField:
      return "orphan-field";
    case CombReason::kCadence:
      return "cadence";
    case CombReason::kAtBreak:
      return "at-break";
  }
  return "orphan-field";
}

std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The key names of one break, each quoted for JSON or all spaced for text.
void PutKeys(std::ostringstream& out, const std::vector<KeyPress>& keys, bool json) {
  for (size_t i = 0; i < keys.size(); ++i) {
    if (i > 0) out << (json ? ", " : " ");
    if (json) out << '"';
    out << KeyName(keys[i].key);
    if (json) out << '"';
  }
}

const char* Bool(bool value) { return value ? "true" : "false"; }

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
  report.keys = KeysForPhases(choice.phases);
  for (const KeyPress& key : report.keys) {
    if (report.breaks.empty() || report.breaks.back().frame != key.frame) {
      CadenceBreak b;
      b.frame = key.frame;
      b.phaseBefore =
          key.frame == 0 ? 0 : (choice.phases[static_cast<size_t>(key.frame) - 1] + 1) % 5;
      b.phaseAfter = choice.phases[static_cast<size_t>(key.frame)];
      report.breaks.push_back(b);
    }
    report.breaks.back().keys.push_back(key);
  }
  // A break whose phase the cycle already gives needs no key but is still a break.
  for (int32_t frame : choice.breaks) {
    const auto at = std::find_if(report.breaks.begin(), report.breaks.end(),
                                 [&](const CadenceBreak& b) { return b.frame >= frame; });
    if (at == report.breaks.end() || at->frame != frame) {
      CadenceBreak b;
      b.frame = frame;
      b.phaseBefore = (choice.phases[static_cast<size_t>(frame) - 1] + 1) % 5;
      b.phaseAfter = choice.phases[static_cast<size_t>(frame)];
      report.breaks.insert(at, b);
    }
  }
  if (measures.empty()) return report;
  FindCombed(measures, choice, settings, report);
  PlanDrops(Pictures(measures, report.choice, settings), choice.phases, stretch, report);
  ListBreakNeighbours(choice, report);
  return report;
}

std::string ReportJson(const ClipReport& r) {
  std::ostringstream j;
  const bool top = r.choice.fieldOrderSwapped;
  const bool clipTop = r.clipFieldOrderSwapped.value_or(top);
  j << "{\n  \"frames\": " << r.frames << ",\n";
  // The order rendered with, and the one the pictures show, which the confidence is about.
  j << "  \"fieldOrder\": {\"flag\": " << Bool(top) << ", \"firstField\": \""
    << (top ? "top" : "bottom") << "\", \"forced\": " << Bool(r.clipFieldOrderSwapped.has_value())
    << ", \"clipShows\": \"" << (clipTop ? "top" : "bottom")
    << "\", \"confidence\": " << Format("%.3f", r.choice.fieldOrderConfidence) << "},\n";
  // The same keys as velbrin-cli's --key takes them, to replay the editor's presses.
  j << "  \"keyCommands\": \"";
  for (size_t i = 0; i < r.keys.size(); ++i)
    j << (i ? " " : "") << r.keys[i].frame << ':' << KeyName(r.keys[i].key);
  j << "\",\n  \"breaks\": [";
  for (size_t i = 0; i < r.breaks.size(); ++i) {
    const CadenceBreak& b = r.breaks[i];
    j << (i ? ",\n" : "\n") << "    {\"frame\": " << b.frame
      << ", \"phaseBefore\": " << b.phaseBefore << ", \"phaseAfter\": " << b.phaseAfter
      << ", \"keys\": [";
    PutKeys(j, b.keys, true);
    j << "]}";
  }
  j << (r.breaks.empty() ? "],\n" : "\n  ],\n") << "  \"dropMarks\": [";
  for (size_t i = 0; i < r.dropMarks.size(); ++i) j << (i ? ", " : "") << r.dropMarks[i];
  j << "],\n  \"windows\": [";
  for (size_t i = 0; i < r.troubledWindows.size(); ++i) {
    const DropWindow& w = r.troubledWindows[i];
    j << (i ? ",\n" : "\n") << "    {\"first\": " << w.first << ", \"dropped\": " << w.dropped
      << ", \"losesPicture\": " << Bool(w.losesPicture)
      << ", \"keepsRepeat\": " << Bool(w.keepsRepeat) << "}";
  }
  j << (r.troubledWindows.empty() ? "],\n" : "\n  ],\n") << "  \"combed\": [";
  for (size_t i = 0; i < r.combed.size(); ++i)
    j << (i ? ", " : "") << "{\"frame\": " << r.combed[i].frame << ", \"reason\": \""
      << ReasonName(r.combed[i].reason) << "\"}";
  j << "],\n  \"runsWithoutCadence\": [";
  for (size_t i = 0; i < r.choice.runsWithoutCadence.size(); ++i) {
    const FrameRun& run = r.choice.runsWithoutCadence[i];
    j << (i ? ", " : "") << "{\"first\": " << run.first << ", \"count\": " << run.count
      << ", \"kind\": \"" << KindName(run.kind) << "\"}";
  }
  j << "],\n  \"closeCalls\": [";
  for (size_t i = 0; i < r.choice.closeCalls.size(); ++i)
    j << (i ? ", " : "") << r.choice.closeCalls[i];
  j << "],\n  \"phases\": \"";
  for (uint8_t p : r.choice.phases) j << static_cast<char>('0' + p);
  j << "\"\n}\n";
  return j.str();
}

std::string ReportText(const ClipReport& r) {
  std::ostringstream t;
  const bool top = r.choice.fieldOrderSwapped;
  t << "field order: " << (top ? "top" : "bottom") << " field first ("
    << (top ? "--field-order tff" : "--field-order bff");
  if (r.clipFieldOrderSwapped) {
    const bool clipTop = *r.clipFieldOrderSwapped;
    t << ", as given), the clip shows " << (clipTop ? "top" : "bottom") << " field first";
  } else {
    t << ")";
  }
  t << ", confidence " << Format("%.2f", r.choice.fieldOrderConfidence) << "\n";
  if (r.breaks.empty()) t << "cadence: unbroken, the default phases hold\n";
  for (const CadenceBreak& b : r.breaks) {
    t << "frame " << b.frame << ": phase " << b.phaseBefore << " -> " << b.phaseAfter;
    if (b.keys.empty()) {
      t << ", no key needed\n";
    } else {
      t << ": press ";
      PutKeys(t, b.keys, false);
      t << "\n";
    }
  }
  for (int32_t m : r.dropMarks)
    t << "frame " << m << ": mark to drop, or the 24 fps save loses a picture\n";
  for (const DropWindow& w : r.troubledWindows) {
    if (w.losesPicture)
      t << "frames " << w.first << "-" << w.first + 4
        << ": five different pictures, one is lost at 24 fps (frame " << w.dropped << ")\n";
    if (w.keepsRepeat)
      t << "frames " << w.first << "-" << w.first + 4 << ": a picture is written twice at 24 fps\n";
  }
  for (const CombedFrame& c : r.combed)
    if (c.reason == CombReason::kAtBreak)
      t << "frame " << c.frame << ": look at it, it may comb (beside a break)\n";
    else
      t << "frame " << c.frame << ": still combs ("
        << (c.reason == CombReason::kOrphanField ? "a picture with one field only"
                                                 : "the cadence here forbids the whole picture")
        << ")\n";
  for (const FrameRun& run : r.choice.runsWithoutCadence)
    t << "frames " << run.first << "-" << run.first + run.count - 1 << ": no cadence ("
      << KindName(run.kind) << ")\n";
  if (!r.choice.closeCalls.empty())
    t << r.choice.closeCalls.size() << " close calls, first at frame "
      << r.choice.closeCalls.front() << "\n";
  return t.str();
}

}  // namespace analysis
