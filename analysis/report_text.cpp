// The report as lines for the user to read and act on in the editor.
#include <sstream>

#include "analysis/clip_report.h"
#include "analysis/report_words.h"

namespace analysis {

using namespace report_words;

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
  for (const FrameNote& note : FrameNotes(r))
    if (note.combed == nullptr)
      t << "frame " << note.frame << ": look at it, it may comb (beside a break)\n";
    else
      t << "frame " << note.frame << ": still combs ("
        << (note.combed->reason == CombReason::kOrphanField
                ? "a picture with one field only"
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
