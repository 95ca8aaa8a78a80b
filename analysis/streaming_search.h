// The cadence of a clip found as it streams past, for a pipe that cannot be read twice: each
// frame's measures go in as they come, and a frame's phase and its window's drop are decided
// once `lookAhead` frames after it have been measured. The decisions are the whole clip's
// search run over what is held (the frames decided already as its starting point, the
// look-ahead as the rest of the clip), so they are the whole clip's answer wherever nothing
// further off would change it. The field order is decided from the first `lookAhead` frames
// and holds for the whole clip.
//
// Nothing of the pictures is kept: per frame, its measures, its phase and the path's phase
// and margin (about 80 bytes), which the report at the end is made from.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "analysis/clip_report.h"
#include "analysis/field_measures.h"
#include "analysis/phase_search.h"

namespace analysis {

// How the decisions of a streamed search stand against the whole clip's search made at the
// end over the same measures: where a longer look-ahead would have decided otherwise.
struct StreamAgreement {
  bool fieldOrder = true;       // the same field order
  int32_t phasesDiffering = 0;  // frames with another phase
  int32_t firstDiffering = -1;  // the first of them, -1 for none
  int32_t marksDiffering = 0;   // drop marks in one plan and not the other
  bool Same() const { return fieldOrder && phasesDiffering == 0 && marksDiffering == 0; }
};

class StreamingSearch {
 public:
  // `lookAhead`: how many frames are measured past a frame before it is decided, at least 1.
  // With `fieldOrderSwapped` the phases are found in that order, whatever the pictures show.
  explicit StreamingSearch(int32_t lookAhead, std::optional<bool> fieldOrderSwapped = std::nullopt,
                           const SearchSettings& settings = {});

  // The measures of the clip's next frame. Decides what the look-ahead now allows.
  void Add(const FrameMeasures& measures);
  // The clip has ended: every frame is decided.
  void Finish();

  bool FieldOrderKnown() const { return fieldOrderSwapped_.has_value(); }
  // The plug-in's field-order flag; only once FieldOrderKnown().
  bool FieldOrderSwapped() const { return fieldOrderSwapped_.value_or(false); }

  // Frames 0 to Decided() - 1 have their phase, and the windows of five they fall in their drop.
  int32_t Decided() const;
  int32_t Measured() const { return static_cast<int32_t>(measures_.size()); }
  const std::vector<uint8_t>& Phases() const { return phases_; }  // at least Decided() of them
  const std::vector<int32_t>& DropMarks() const { return dropMarks_; }  // in decided windows

  // After Finish: the report of the whole clip with the phases and drop marks decided (with
  // the order the clip shows beside a forced one), and how they stand against the whole
  // clip's search in the same order.
  ClipReport Report() const;
  StreamAgreement CompareWithWholeSearch() const;

 private:
  void Decide(int32_t phasesUpTo, bool atEnd);
  PhaseChoice WholeSearch() const;

  int32_t lookAhead_;
  int32_t step_;
  SearchSettings settings_;
  std::vector<FrameMeasures> measures_;
  bool forced_;
  std::optional<bool> fieldOrderSwapped_;
  std::vector<uint8_t> phases_;
  std::vector<uint8_t> pathPhases_;
  std::vector<double> margins_;
  std::vector<int32_t> breaks_;
  std::vector<int32_t> closeCalls_;
  int32_t decidedWindows_ = 0;
  std::vector<int32_t> drops_;  // per decided window
  std::vector<int32_t> dropMarks_;
  std::vector<DropWindow> troubledWindows_;
  bool finished_ = false;
};

}  // namespace analysis
