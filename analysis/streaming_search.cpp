#include "analysis/streaming_search.h"

#include <algorithm>

namespace analysis {
namespace {

constexpr int32_t kWindow = 5;  // frames of a window of a 24 fps save
// The frames before the first undecided one that every search is shown again: enough for the
// whole pictures' combing (ten frames either side), the window that tells video (two either
// side, grown by two, ten frames long at least) and a few windows of drops before.
constexpr int32_t kPhaseContext = 30;
constexpr int32_t kDropContext = 6 * kWindow;

template <typename T>
void Append(std::vector<T>& to, const std::vector<T>& from, int32_t first, int32_t end) {
  to.insert(to.end(), from.begin() + first, from.begin() + end);
}

}  // namespace

StreamingSearch::StreamingSearch(int32_t lookAhead, std::optional<bool> fieldOrderSwapped,
                                 const SearchSettings& settings)
    : lookAhead_(std::max(lookAhead, 1)),
      // A search over what is held costs as much as its frames: deciding a stretch at a time
      // keeps the work per frame small at the price of that stretch's frames held longer.
      step_(std::max(kWindow, lookAhead_ / 4)),
      settings_(settings),
      forced_(fieldOrderSwapped.has_value()),
      fieldOrderSwapped_(fieldOrderSwapped) {}

int32_t StreamingSearch::Decided() const {
  if (finished_) return Measured();
  return std::min(static_cast<int32_t>(phases_.size()), kWindow * decidedWindows_);
}

void StreamingSearch::Add(const FrameMeasures& measures) {
  measures_.push_back(measures);
  const int32_t n = Measured();
  if (!fieldOrderSwapped_ && n >= lookAhead_)
    fieldOrderSwapped_ = ChoosePhases(measures_, settings_).fieldOrderSwapped;
  if (fieldOrderSwapped_ && n - lookAhead_ - static_cast<int32_t>(phases_.size()) >= step_)
    Decide(n - lookAhead_, false);
}

void StreamingSearch::Finish() {
  if (finished_) return;
  finished_ = true;
  if (measures_.empty()) return;
  if (!fieldOrderSwapped_)
    fieldOrderSwapped_ = ChoosePhases(measures_, settings_).fieldOrderSwapped;
  Decide(Measured(), true);
}

// Decides the phases of the frames up to `phasesUpTo` and the drops of the windows they
// complete (all of them at the end): the whole clip's search over the frames measured, from
// the last decided frame on, with what is not decided yet as the look-ahead.
void StreamingSearch::Decide(int32_t phasesUpTo, bool atEnd) {
  const int32_t n = Measured();
  const auto decided = static_cast<int32_t>(phases_.size());
  const int32_t firstWindow = decidedWindows_;
  const int32_t dropsFrom = std::max(0, kWindow * firstWindow - kDropContext);
  const int32_t from = std::max(0, std::min(decided - kPhaseContext, dropsFrom));
  const std::span<const FrameMeasures> held(measures_.data() + from, static_cast<size_t>(n - from));

  SearchStart start;
  start.fieldOrderSwapped = *fieldOrderSwapped_;
  if (decided > 0) {
    start.frame = decided - 1 - from;
    start.pathPhase = pathPhases_.back();
    start.phase = phases_.back();
  }
  const PhaseChoice choice = ChoosePhases(held, start, settings_);
  Append(phases_, choice.phases, decided - from, phasesUpTo - from);
  Append(pathPhases_, choice.pathPhases, decided - from, phasesUpTo - from);
  Append(margins_, choice.margins, decided - from, phasesUpTo - from);
  const auto newlyDecided = [&](int32_t frame) { return frame >= decided && frame < phasesUpTo; };
  for (int32_t b : choice.breaks)
    if (newlyDecided(b + from)) breaks_.push_back(b + from);
  for (int32_t c : choice.closeCalls)
    if (newlyDecided(c + from)) closeCalls_.push_back(c + from);

  const int32_t windowsEnd = atEnd ? (n + kWindow - 1) / kWindow : phasesUpTo / kWindow;
  if (windowsEnd <= firstWindow) return;
  // The drop plan over the same frames in whole windows, with the phases decided and those the
  // search would give the look-ahead, going on from the drops decided.
  const int32_t planEnd = atEnd ? n : dropsFrom + (n - dropsFrom) / kWindow * kWindow;
  PhaseChoice shown;
  shown.fieldOrderSwapped = *fieldOrderSwapped_;
  Append(shown.phases, phases_, dropsFrom, phasesUpTo);
  Append(shown.phases, choice.phases, phasesUpTo - from, planEnd - from);
  for (FrameRun run : choice.runsWithoutCadence) {
    run.first += from - dropsFrom;
    if (run.first < 0) {
      run.count += run.first;
      run.first = 0;
    }
    // The search reads past the plan's end; the plan's facts hold its own frames alone.
    run.count = std::min(run.count, planEnd - dropsFrom - run.first);
    if (run.count > 0) shown.runsWithoutCadence.push_back(run);
  }
  PlanStretch stretch;
  stretch.goesOn = !atEnd;
  const auto toStretch = [&](int32_t frame) { return frame < 0 ? frame : frame - dropsFrom; };
  for (int32_t w = dropsFrom / kWindow; w < firstWindow; ++w)
    stretch.decidedDrops.push_back(toStretch(drops_[static_cast<size_t>(w)]));
  const ClipReport plan =
      MakeReport(std::span(measures_).subspan(static_cast<size_t>(dropsFrom),
                                              static_cast<size_t>(planEnd - dropsFrom)),
                 shown, settings_, stretch);
  // Where the clip ends inside a window, the plan may pass a frame through with another phase.
  for (int32_t f = dropsFrom; f < phasesUpTo && f < planEnd; ++f)
    phases_[static_cast<size_t>(f)] = plan.choice.phases[static_cast<size_t>(f - dropsFrom)];
  const auto toClip = [&](int32_t frame) { return frame < 0 ? frame : frame + dropsFrom; };
  for (int32_t w = firstWindow; w < windowsEnd; ++w)
    drops_.push_back(toClip(plan.drops[static_cast<size_t>(w - dropsFrom / kWindow)]));
  const auto inDecidedWindow = [&](int32_t frame) {
    return frame / kWindow >= firstWindow && frame / kWindow < windowsEnd;
  };
  for (int32_t mark : plan.dropMarks)
    if (inDecidedWindow(toClip(mark))) dropMarks_.push_back(toClip(mark));
  for (DropWindow window : plan.troubledWindows) {
    window.first = toClip(window.first);
    window.dropped = toClip(window.dropped);
    if (inDecidedWindow(window.first)) troubledWindows_.push_back(window);
  }
  decidedWindows_ = windowsEnd;
}

// The search of the whole clip over the same measures, in the forced order if there is one.
PhaseChoice StreamingSearch::WholeSearch() const {
  if (!forced_) return ChoosePhases(measures_, settings_);
  SearchStart start;
  start.fieldOrderSwapped = *fieldOrderSwapped_;
  return ChoosePhases(measures_, start, settings_);
}

ClipReport StreamingSearch::Report() const {
  PhaseChoice choice;
  choice.fieldOrderSwapped = FieldOrderSwapped();
  choice.phases = phases_;
  choice.pathPhases = pathPhases_;
  choice.margins = margins_;
  choice.breaks = breaks_;
  choice.closeCalls = closeCalls_;
  std::optional<bool> clipFieldOrderSwapped;
  // Which frames are still or video, and how plainly the clip shows its field order, need no
  // decision: the whole clip's search says them from the measures.
  if (!measures_.empty()) {
    const PhaseChoice whole = ChoosePhases(measures_, settings_);
    choice.runsWithoutCadence = whole.runsWithoutCadence;
    if (forced_) clipFieldOrderSwapped = whole.fieldOrderSwapped;
    if (forced_ || whole.fieldOrderSwapped == choice.fieldOrderSwapped)
      choice.fieldOrderConfidence = whole.fieldOrderConfidence;
    if (!forced_ && whole.fieldOrderSwapped == choice.fieldOrderSwapped)
      choice.fieldOrderDeclared = whole.fieldOrderDeclared;
  }
  ClipReport report = MakeReport(measures_, choice, settings_);
  report.clipFieldOrderSwapped = clipFieldOrderSwapped;
  report.dropMarks = dropMarks_;
  report.drops = drops_;
  report.troubledWindows = troubledWindows_;
  report.summary = SummaryOf(report);
  return report;
}

StreamAgreement StreamingSearch::CompareWithWholeSearch() const {
  StreamAgreement agreement;
  if (measures_.empty()) return agreement;
  // The phases the plug-in is given, which the drop plan may have set at the clip's end.
  const ClipReport whole = MakeReport(measures_, WholeSearch(), settings_);
  agreement.fieldOrder = whole.choice.fieldOrderSwapped == FieldOrderSwapped();
  for (size_t f = 0; f < phases_.size(); ++f) {
    if (whole.choice.phases[f] == phases_[f]) continue;
    if (agreement.firstDiffering < 0) agreement.firstDiffering = static_cast<int32_t>(f);
    ++agreement.phasesDiffering;
  }
  std::vector<int32_t> wholeMarks = whole.dropMarks;
  std::vector<int32_t> marks = dropMarks_;
  std::sort(marks.begin(), marks.end());
  std::sort(wholeMarks.begin(), wholeMarks.end());
  std::vector<int32_t> differing;
  std::set_symmetric_difference(marks.begin(), marks.end(), wholeMarks.begin(), wholeMarks.end(),
                                std::back_inserter(differing));
  agreement.marksDiffering = static_cast<int32_t>(differing.size());
  return agreement;
}

}  // namespace analysis
