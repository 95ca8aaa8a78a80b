// What a run follows, decided before its first frame is rendered: the field order, the phases
// restored into the plug-in's table, the drop marks and the key commands, from the options
// and, where they ask for it, from what the analysis finds in the clip.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/clip_report.h"
#include "cli/options.h"
#include "cli/phase_options.h"
#include "cli/stream_format.h"

namespace cli {

struct RunPlan {
  bool fieldOrderSwapped = false;  // the plug-in's flag, set for a clip whose top field is first
  std::optional<std::vector<uint8_t>> phases;  // restored when set; else the default pattern
  std::vector<bool> dropMarks;                 // by frame; frames past its end are unmarked
  std::vector<KeyCommand> keys;                // pressed in order once the edit shows frame 0
  std::optional<analysis::ClipReport> found;   // what the analysis found, when it ran first
  // Above 0: the cadence is found as the clip is rendered, with this many frames read ahead;
  // the field order, the phases and the marks the options leave to it come in as it decides.
  int32_t lookAhead = 0;
  int32_t clipFrames = 0;  // from a plan file: the length of the clip it was made for; 0: any
};

// Checks the options against each other, finds the cadence where they ask for it with a pass
// of its own over the whole clip (which writes the report), or leaves it to the render with
// a look-ahead, and reads the phase file or the plan file. Throws CliError.
RunPlan PlanRun(const Options& options);

// One line on standard error, unless the run is quiet, for a source whose rate 3:2 pulldown
// does not make; said once, when the clip is first opened.
void RemarkOnSource(const Options& options, const StreamFormat& format);

// The field order the options force, as the plug-in's flag; none where it follows the clip.
std::optional<bool> ForcedFieldOrderSwapped(const Options& options);

// Sets the mark of `frame`, growing `marks` to hold it.
void MarkToDrop(std::vector<bool>& marks, int32_t frame);

// Writes --plan-out, where asked for, from what the analysis found: the phases, the order
// rendered with and the marks found and given.
void WritePlanOut(const Options& options, const analysis::ClipReport& found);

// The user may force an order on purpose (the analysis can be fooled), so the run goes on as
// asked; but an order the pictures plainly contradict combs every woven frame, which is said.
void WarnOfForcedFieldOrder(const analysis::ClipReport& found);

// What the analysis found: JSON to the report file, or text on standard output; and the text
// on standard error too when asked for with -v.
void ReportFindings(const Options& options, const analysis::ClipReport& report);

// Throws CliError when `frame` lies at or past `count`; `what` names where the frame came from.
void CheckFrameInClip(int32_t frame, int32_t count, const std::string& what);

}  // namespace cli
