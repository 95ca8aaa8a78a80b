// The report as JSON, for programs and scripts: every list in frame order.
#include <sstream>

#include "analysis/clip_report.h"
#include "analysis/report_words.h"

namespace analysis {
namespace {

using namespace report_words;

const char* ReasonName(CombReason reason) {
  return reason == CombReason::kOrphanField ? "orphan-field" : "cadence";
}

}  // namespace

std::string ReportJson(const ClipReport& r) {
  std::ostringstream j;
  const bool top = r.choice.fieldOrderSwapped;
  const bool clipTop = r.clipFieldOrderSwapped.value_or(top);
  j << "{\n  \"frames\": " << r.frames << ",\n  \"telecined\": " << Bool(Telecined(r)) << ",\n";
  // The order rendered with, and the one the pictures show, which the confidence is about.
  j << "  \"fieldOrder\": {\"flag\": " << Bool(top) << ", \"firstField\": \""
    << (top ? "top" : "bottom") << "\", \"forced\": " << Bool(r.clipFieldOrderSwapped.has_value())
    << ", \"clipShows\": \"" << (clipTop ? "top" : "bottom")
    << "\", \"confidence\": " << Format("%.3f", r.choice.fieldOrderConfidence)
    << ", \"fromStream\": " << Bool(r.choice.fieldOrderDeclared) << "},\n";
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
  // Frames beside a break that may comb where the measures cannot tell: none of the combed.
  j << "],\n  \"toInspect\": [";
  for (size_t i = 0; i < r.toInspect.size(); ++i) j << (i ? ", " : "") << r.toInspect[i];
  j << "],\n  \"runsWithoutCadence\": [";
  for (size_t i = 0; i < r.choice.runsWithoutCadence.size(); ++i) {
    const FrameRun& run = r.choice.runsWithoutCadence[i];
    j << (i ? ", " : "") << "{\"first\": " << run.first << ", \"count\": " << run.count
      << ", \"kind\": \"" << KindName(run.kind)
      << "\", \"interlaced\": " << Bool(Interlaced(r, run))
      << ", \"outOfStep\": " << Bool(run.outOfStep) << "}";
  }
  j << "],\n  \"closeCalls\": [";
  for (size_t i = 0; i < r.choice.closeCalls.size(); ++i)
    j << (i ? ", " : "") << r.choice.closeCalls[i];
  j << "],\n  \"phases\": \"";
  for (uint8_t p : r.choice.phases) j << static_cast<char>('0' + p);
  // What the 24 fps save gives, in numbers: last, so that the lists above read as they did.
  const ReportSummary& s = r.summary;
  j << "\",\n  \"summary\": {\"written\": " << s.written
    << ", \"wholePictures\": " << s.wholePictures << ", \"lost\": " << s.lost
    << ", \"twice\": " << s.twice << ", \"combing\": " << s.combing
    << ", \"combingAsItStands\": " << s.combingAsItStands << ", \"toInspect\": " << s.toInspect
    << ", \"keys\": " << s.keys << ", \"marks\": " << s.marks << "}\n}\n";
  return j.str();
}

}  // namespace analysis
