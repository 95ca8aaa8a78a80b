// The report as lines for the user to read and act on in the editor: what the save gives first,
// then the field order and the marks, then every frame's note once, in frame order.
#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "analysis/clip_report.h"
#include "analysis/report_words.h"

namespace analysis {
namespace {

using namespace report_words;

// "frames a-b", or "frame a" for one, cut at the clip's last frame.
std::string Frames(int32_t first, int32_t last, int32_t frames) {
  last = std::min(last, frames - 1);
  if (last <= first) return "frame " + std::to_string(first);
  return "frames " + std::to_string(first) + "-" + std::to_string(last);
}

// Why a frame is to be looked at: a cut can leave a picture with one field beside a break, frame
// 0 has no frame before it to weave with, film may meet interlaced video at its ends, beside a
// stretch without cadence the pictures may show no cycle to go by, a weave of phase 0 may pair a
// field with one that moved where it should repeat, and after a cut the cycle of the pictures
// before may run on into the new ones.
const char* InspectReason(const ClipReport& r, int32_t frame) {
  if (std::any_of(r.breaks.begin(), r.breaks.end(),
                  [&](const CadenceBreak& b) { return b.frame == frame || b.frame == frame + 1; }))
    return "beside a break";
  if (frame == 0) return "the first frame, woven with none before it";
  const auto within = [&](const FrameRun& run, int32_t reach) {
    return frame >= run.first - reach && frame < run.first + run.count + reach;
  };
  if (std::any_of(r.interlaced.begin(), r.interlaced.end(),
                  [&](const FrameRun& run) { return within(run, 0); }))
    return "an end of interlaced video, where film may meet it";
  if (std::any_of(r.choice.runsWithoutCadence.begin(), r.choice.runsWithoutCadence.end(),
                  [&](const FrameRun& run) { return within(run, SearchSettings{}.videoRun); }))
    return "beside a stretch without cadence";
  if (r.choice.phases.empty() || r.choice.phases[static_cast<size_t>(frame)] == 0)
    return "woven over a field that moved where it should repeat";
  return "after a cut, the cycle before it running on";
}

}  // namespace

std::string ReportText(const ClipReport& r) {
  std::ostringstream t;
  const ReportSummary& s = r.summary;
  t << "24 fps save: " << s.written << " of " << r.frames << " frames, " << s.wholePictures
    << " whole pictures, " << s.lost << " lost, " << s.twice << " written twice, " << s.combing
    << " combing";
  // Interlaced video combs in the clip already: the save passes it on, no worse.
  if (s.combingAsItStands > 0)
    t << " (" << s.combingAsItStands << " of them interlaced video as it stands)";
  // Whole as far as the measures tell: a frame to look at may comb, and is then no whole picture.
  if (s.toInspect > 0) t << " and " << s.toInspect << " to look at";
  t << "; " << s.keys << (s.keys == 1 ? " key" : " keys") << " and " << s.marks
    << (s.marks == 1 ? " drop mark" : " drop marks") << " in the editor\n";
  if (!Telecined(r))
    t << "not telecined: no 3:2 cadence in any stretch, every frame is passed through as it "
         "stands\n";
  const bool top = r.choice.fieldOrderSwapped;
  t << "field order: " << (top ? "top" : "bottom") << " field first ("
    << (top ? "--field-order tff" : "--field-order bff");
  if (r.clipFieldOrderSwapped) {
    const bool clipTop = *r.clipFieldOrderSwapped;
    t << ", as given), the clip shows " << (clipTop ? "top" : "bottom") << " field first";
  } else {
    t << ")";
  }
  t << ", confidence " << Format("%.2f", r.choice.fieldOrderConfidence);
  if (r.choice.fieldOrderDeclared)
    t << ": the pictures barely tell the orders apart, the order the clip's stream declares holds";
  t << "\n";
  if (r.breaks.empty()) t << "cadence: unbroken, the default phases hold\n";
  if (!r.dropMarks.empty()) {
    const std::string list = FrameListText(r.dropMarks);
    t << "mark to drop for the 24 fps save: " << list << " (--drop-preferred " << list << ")\n";
  }

  // Every note about frames, each once, in the order of the frames it is about.
  std::vector<std::pair<int32_t, std::string>> notes;
  for (const CadenceBreak& b : r.breaks) {
    std::ostringstream line;
    line << "frame " << b.frame << ": phase " << b.phaseBefore << " -> " << b.phaseAfter;
    if (b.keys.empty()) {
      line << ", no key needed";
    } else {
      line << ": press ";
      PutKeys(line, b.keys, false);
    }
    notes.emplace_back(b.frame, line.str());
  }
  for (const DropWindow& w : r.troubledWindows) {
    const std::string frames = Frames(w.first, w.first + 4, r.frames);
    if (w.losesPicture)
      notes.emplace_back(w.first, frames + ": a picture is lost at 24 fps (frame " +
                                      std::to_string(w.dropped) + " left out)");
    if (w.keepsRepeat)
      notes.emplace_back(w.first, frames + ": a picture is written twice at 24 fps");
  }
  for (const CombedFrame& c : r.combed)
    notes.emplace_back(c.frame, "frame " + std::to_string(c.frame) + ": still combs (" +
                                    (c.reason == CombReason::kOrphanField
                                         ? "a picture with one field only"
                                         : "the cadence here forbids the whole picture") +
                                    ")");
  for (int32_t f : r.toInspect)
    notes.emplace_back(f, "frame " + std::to_string(f) + ": look at it, it may comb (" +
                              InspectReason(r, f) + ")");
  for (const FrameRun& run : r.choice.runsWithoutCadence)
    notes.emplace_back(
        run.first,
        Frames(run.first, run.first + run.count - 1, r.frames) + ": no cadence (" +
            KindName(run.kind) + "), " +
            (run.kind != FrameKind::kVideo ? std::string("every phase shows the same picture")
             : run.outOfStep
                 ? std::string("a field out of step: each frame woven with the field before "
                               "where that makes it whole") +
                       "; a 24 fps save leaves one frame of every five out"
                 : std::string("passed through as it stands") +
                       (Interlaced(r, run) ? ", interlaced: every frame combs as it stands" : "") +
                       "; a 24 fps save leaves one frame of every five out"));
  std::stable_sort(notes.begin(), notes.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [frame, line] : notes) t << line << "\n";

  if (!r.choice.closeCalls.empty())
    t << r.choice.closeCalls.size() << " close calls, first at frame "
      << r.choice.closeCalls.front() << "\n";
  return t.str();
}

}  // namespace analysis
