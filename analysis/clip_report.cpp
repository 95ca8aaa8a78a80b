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
    const int32_t phase = phases[static_cast<size_t>(frame)];
    return frame > 0 && parity != cadence::PreviousFieldParity(choice_.fieldOrderSwapped) &&
           phase == 0 && phase == cadence::NextPhase(phases[static_cast<size_t>(frame) - 1]);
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

// The facts the drop plan goes by: which frames comb, which repeat the picture before, and
// which hold a still picture.
FrameFacts FactsOf(const Pictures& pictures, const ClipReport& report) {
  const auto n = static_cast<size_t>(report.frames);
  FrameFacts facts;
  facts.combs.assign(n, false);
  for (const CombedFrame& c : report.combed) facts.combs[static_cast<size_t>(c.frame)] = true;
  facts.repeats.assign(n, false);
  for (size_t f = 1; f < n; ++f)
    facts.repeats[f] =
        !facts.combs[f] && !facts.combs[f - 1] && pictures.RepeatsPrevious(static_cast<int32_t>(f));
  // A held picture is shown as long as it is held: its frames repeat it, but no more often
  // than the film did.
  facts.held.assign(n, false);
  for (const FrameRun& run : report.choice.runsWithoutCadence)
    if (run.kind == FrameKind::kStill)
      for (int32_t f = run.first; f < run.first + run.count; ++f)
        facts.held[static_cast<size_t>(f)] = true;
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
  const FrameMeasures& next = measures[f + 1];
  const int32_t repeatedParity = cadence::PreviousFieldParity(choice.fieldOrderSwapped);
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
    const bool woven = cadence::IsWoven(choice.phases[f]);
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
  if (!choice.phases.empty() && cadence::IsWoven(choice.phases[0])) frames.push_back(0);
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

// The keys that give the phases, and every break with the keys pressed there.
void ListBreaks(ClipReport& report) {
  const std::vector<uint8_t>& phases = report.choice.phases;
  report.keys = KeysForPhases(phases);
  const auto phaseBefore = [&](int32_t frame) {
    return frame == 0 ? 0 : cadence::NextPhase(phases[static_cast<size_t>(frame) - 1]);
  };
  for (const KeyPress& key : report.keys) {
    if (report.breaks.empty() || report.breaks.back().frame != key.frame) {
      CadenceBreak b;
      b.frame = key.frame;
      b.phaseBefore = phaseBefore(key.frame);
      b.phaseAfter = phases[static_cast<size_t>(key.frame)];
      report.breaks.push_back(b);
    }
    report.breaks.back().keys.push_back(key);
  }
  // A break whose phase the cycle already gives needs no key but is still a break.
  for (int32_t frame : report.choice.breaks) {
    const auto at = std::find_if(report.breaks.begin(), report.breaks.end(),
                                 [&](const CadenceBreak& b) { return b.frame >= frame; });
    if (at == report.breaks.end() || at->frame != frame) {
      CadenceBreak b;
      b.frame = frame;
      b.phaseBefore = phaseBefore(frame);
      b.phaseAfter = phases[static_cast<size_t>(frame)];
      report.breaks.insert(at, b);
    }
  }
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
    FindCombed(measures, choice, settings, report);
    const FrameFacts facts = FactsOf(Pictures(measures, report.choice, settings), report);
    DropPlan plan = DropPlanner(facts, choice.phases, settings, stretch).Plan();
    report.choice.phases = std::move(plan.phases);
    report.dropMarks = std::move(plan.marks);
    for (const DropWindow& w : plan.windows) {
      report.drops.push_back(w.dropped);
      if (w.losesPicture || w.keepsRepeat) report.troubledWindows.push_back(w);
    }
  }
  ListBreaks(report);
  if (!measures.empty()) ListBreakNeighbours(choice, report);
  return report;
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
  // The same marks as --drop-preferred takes them, to pass to a later run.
  j << "],\n  \"dropPreferred\": \"" << FrameListText(r.dropMarks) << "\",\n  \"windows\": [";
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
