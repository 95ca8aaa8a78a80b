// What the analysis tells the user about a clip: the field order, every break with the keys
// that make it in the editor, the drop marks that keep a 24 fps save from losing a picture,
// and every frame that will still comb or repeat, with the reason.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "analysis/drop_plan.h"
#include "analysis/editor_keys.h"
#include "analysis/field_measures.h"
#include "analysis/phase_search.h"

namespace analysis {

struct CadenceBreak {
  int32_t frame = 0;
  int32_t phaseBefore = 0;  // what the cycle of the frame before would have given
  int32_t phaseAfter = 0;
  std::vector<KeyPress> keys;  // at this frame, after the keys of the breaks before it
};

enum class CombReason : uint8_t {
  kOrphanField,  // a picture with only one field in the clip: no phase can make it whole
  kCadence,      // another phase would be whole, but the cadence around it forbids it
};

struct CombedFrame {
  int32_t frame = 0;
  CombReason reason = CombReason::kOrphanField;
};

// What a 24 fps save with the phases, keys and marks of the report gives, in numbers.
struct ReportSummary {
  int32_t written = 0;        // frames the save writes
  int32_t wholePictures = 0;  // of them, whole pictures written once
  int32_t lost = 0;           // pictures no written frame shows
  int32_t twice = 0;          // frames that write a picture again
  int32_t combing = 0;        // written frames that comb
  // Of them, frames of interlaced video passed through as they stand: the clip's own combing,
  // none made worse.
  int32_t combingAsItStands = 0;
  int32_t toInspect = 0;  // written frames to look at, which may comb too
  int32_t keys = 0;       // key presses in the editor
  int32_t marks = 0;      // drop marks
};

struct ClipReport {
  int32_t frames = 0;
  PhaseChoice choice;  // its field order is the one rendered with, which the phases suit
  // Set where the user forced the field order: the flag for the order the clip's pictures
  // show, which the choice's confidence is about.
  std::optional<bool> clipFieldOrderSwapped;
  std::vector<CadenceBreak> breaks;
  std::vector<KeyPress> keys;  // all of them, in order: frame 0's first
  std::vector<int32_t> dropMarks;
  std::vector<int32_t> drops;  // per window of five: the frame a save leaves out, -1 for none
  std::vector<DropWindow> troubledWindows;  // windows that lose a picture or keep a repeat
  std::vector<CombedFrame> combed;          // frames the plug-in makes a picture of that combs
  // Frames beside a break, where a cut can leave a picture with one field that busy pictures
  // hide from the measures, and beside a stretch without cadence where no repeat shows the
  // cycle: to be looked at. None of them is among the combed.
  std::vector<int32_t> toInspect;
  // The stretches of video of 60 fields a second, whose every frame combs as it stands.
  std::vector<FrameRun> interlaced;
  ReportSummary summary;
};

ClipReport MakeReport(std::span<const FrameMeasures> measures, const PhaseChoice& choice,
                      const SearchSettings& settings = {});

// A stretch of a longer clip planned on its own (PlanStretch, analysis/drop_plan.h).
ClipReport MakeReport(std::span<const FrameMeasures> measures, const PhaseChoice& choice,
                      const SearchSettings& settings, const PlanStretch& stretch);

// The summary of a report from its drops, windows, marks and keys.
ReportSummary SummaryOf(const ClipReport& report);

// Frames as --drop-preferred takes them, runs of consecutive frames as ranges: "12,17,40-45".
// `frames` in ascending order.
std::string FrameListText(std::span<const int32_t> frames);

// The report as JSON for programs (analysis/report_json.cpp) and as lines for the user
// (analysis/report_text.cpp).
// Whether any stretch of the clip has the 3:2 cadence: not where every frame but the first
// belongs to a stretch of video or of a still picture.
bool Telecined(const ClipReport& report);

std::string ReportJson(const ClipReport& report);
std::string ReportText(const ClipReport& report);

}  // namespace analysis
