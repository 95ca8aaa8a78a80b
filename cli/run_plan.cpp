/*
 * Turns the options into a RunPlan before any frame is rendered. CheckOptions first refuses
 * combinations that cannot work together. PlanRun then chooses where the cadence comes from: found
 * during the render through a look-ahead, found by a first full pass in FindFirst, or read from a
 * plan file. It fills the phases, keys, drop marks and field order from that source and the
 * options. The file also holds small helpers the render stage calls for reports, plan output and
 * frame checks.
 */
#include "cli/run_plan.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <utility>

#include "cli/cadence_finding.h"
#include "cli/cli_error.h"
#include "cli/clip_input.h"
#include "cli/output_file.h"
#include "cli/output_rate.h"
#include "cli/plan_file.h"
#include "cli/progress.h"
#include "cli/system.h"

namespace cli {
namespace {

// The cadence is searched for when phases or field order are auto, or when only analysis is asked
// for.
bool FindsCadence(const Options& o) {
  return o.phases == PhaseSource::kAuto || o.fieldOrder == FieldOrderChoice::kAuto || o.analyzeOnly;
}

// Whether the cadence is found in the render's own pass, as the clip streams.
bool FindsWhileRendering(const Options& o) {
  // A lookAhead of 0 stands for --look-ahead all, which instead finds the cadence in a separate
  // first pass.
  return FindsCadence(o) && !o.analyzeOnly && o.lookAhead > 0;
}

void CheckPlanOptions(const Options& o) {
  if (!o.planOut.empty()) {
    if (!o.analyzeOnly && o.phases != PhaseSource::kAuto)
      throw CliError("--plan-out writes the phases found: it needs --analyze or --phases auto");
    if (!o.keys.empty())
      throw CliError("a plan holds no key commands: leave out --key, or --plan-out");
  }
  // Without --plan, the remaining checks do not apply.
  if (o.planFile.empty()) return;
  if (o.analyzeOnly || o.phases == PhaseSource::kAuto)
    throw CliError("--plan renders by a plan found before: leave out --analyze and --phases auto");
  // Only the pattern phase source is allowed with --plan, because the plan supplies the phases
  // itself.
  if (o.phases != PhaseSource::kPattern)
    throw CliError("--plan holds the phases: leave out --phases");
  if (o.fieldOrder != FieldOrderChoice::kUnset)
    throw CliError("--plan holds the field order: leave out --field-order, or edit the plan");
}

void CheckOptions(const Options& o) {
  CheckPlanOptions(o);
  if (o.analyzeOnly && !o.output.empty()) throw CliError("--analyze writes no clip: leave out -o");
  if (o.analyzeOnly && !o.sheet.empty())
    throw CliError("--analyze renders no frame for a sheet: leave out --sheet");
  // A first pass followed by the render reads the input twice, which standard input ("-") cannot
  // give.
  if (FindsCadence(o) && !o.analyzeOnly && o.lookAhead == 0 && o.input == "-") {
    throw CliError(
        "--look-ahead all reads the clip twice, first to find its cadence: give it as a file "
        "with -i, or leave --look-ahead out to find it in the same pass");
  }
  // Phases found as the clip streams come into the table a stretch at a time, over anything
  // a key did to them.
  if (FindsWhileRendering(o) && o.phases == PhaseSource::kAuto && !o.keys.empty())
    throw CliError(
        "--key acts on phases given at the start: with --phases auto, use --look-ahead all");
  if (o.sheetFromReport && !FindsCadence(o))
    throw CliError("--sheet-frames report needs --phases auto or --field-order auto");
  // The sheet's frames are chosen before the first is rendered.
  if (o.sheetFromReport && FindsWhileRendering(o))
    throw CliError("--sheet-frames report needs the report before the run: add --look-ahead all");
  if (!o.report.empty() && !FindsCadence(o))
    throw CliError("--report needs --analyze, --phases auto or --field-order auto");
}

}  // namespace

void ReportFindings(const Options& o, const analysis::ClipReport& report) {
  const std::string text = analysis::ReportText(report);
  // A report of "-" sends the text to standard output and flushes it there; any other name gets
  // JSON. With verbose, the text is also copied to stderr, unless it already went to standard
  // output.
  if (o.report == "-") {
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
  } else if (!o.report.empty()) {
    const std::string json = analysis::ReportJson(report);
    WriteWholeFile(o.report, reinterpret_cast<const uint8_t*>(json.data()), json.size());
  }
  if (o.verbose && o.report != "-") std::fputs(text.c_str(), stderr);
}

// true means top field first, the swapped order. Auto and unset force nothing.
std::optional<bool> ForcedFieldOrderSwapped(const Options& o) {
  if (o.fieldOrder == FieldOrderChoice::kTopFirst) return true;
  if (o.fieldOrder == FieldOrderChoice::kBottomFirst) return false;
  return std::nullopt;
}

void MarkToDrop(std::vector<bool>& marks, int32_t frame) {
  // The vector grows just far enough to hold the frame: marking frame 7 on a 3-entry vector
  // resizes it to 8. Entries past the end read as unmarked.
  if (static_cast<size_t>(frame) >= marks.size()) marks.resize(static_cast<size_t>(frame) + 1);
  marks[static_cast<size_t>(frame)] = true;
}

void WritePlanOut(const Options& o, const analysis::ClipReport& found) {
  if (o.planOut.empty()) return;
  Plan plan;
  plan.frames = found.frames;
  plan.fieldOrderSwapped = found.choice.fieldOrderSwapped;
  plan.phases = found.choice.phases;
  plan.dropMarks = found.dropMarks;
  // The user's drop-preferred frames join the found marks. Sorting and deduplicating leaves each
  // frame once, in ascending order.
  plan.dropMarks.insert(plan.dropMarks.end(), o.dropPreferred.begin(), o.dropPreferred.end());
  std::sort(plan.dropMarks.begin(), plan.dropMarks.end());
  plan.dropMarks.erase(std::unique(plan.dropMarks.begin(), plan.dropMarks.end()),
                       plan.dropMarks.end());
  const std::string text = PlanText(plan);
  WriteWholeFile(o.planOut, text.data(), text.size());
}

void WarnOfForcedFieldOrder(const analysis::ClipReport& found) {
  // Warns only when the clip's own order is known, it differs from the chosen order, and the
  // choice's confidence is above kPlainFieldOrder.
  if (!found.clipFieldOrderSwapped ||
      *found.clipFieldOrderSwapped == found.choice.fieldOrderSwapped ||
      found.choice.fieldOrderConfidence <= kPlainFieldOrder)
    return;
  const bool clipTop = *found.clipFieldOrderSwapped;
  std::fprintf(stderr,
               "velbrin-cli: warning: the clip shows %s field first (confidence %.2f), which "
               "--field-order %s contradicts: its woven frames will comb (--field-order %s or "
               "auto follows the clip)\n",
               clipTop ? "top" : "bottom", found.choice.fieldOrderConfidence,
               clipTop ? "bff" : "tff", clipTop ? "tff" : "bff");
}

namespace {

// A first pass over the whole clip, before anything is rendered.
analysis::ClipReport FindFirst(const Options& o) {
  const auto start = std::chrono::steady_clock::now();
  // The ClipInput and the Progress are scoped to this lambda, so both go out of scope when the
  // pass ends, before the report is used.
  analysis::ClipReport found = [&] {
    ClipInput clip(o);
    RemarkOnSource(o, clip.Source().Format());
    Progress progress(stderr, !o.quiet && IsTerminal(stderr), "analysing",
                      clip.Source().ExpectedFrames());
    return FindCadence(clip.Source(), o.maxFrames, ForcedFieldOrderSwapped(o), &progress);
  }();
  // Checked after the pass, because the full count is known only then.
  if (found.frames > o.maxFrames) {
    throw CliError("the clip has more than " + std::to_string(o.maxFrames) +
                   " frames, the most an edit may hold (raise --max-frames)");
  }
  WarnOfForcedFieldOrder(found);
  ReportFindings(o, found);
  WritePlanOut(o, found);
  if (!o.quiet) {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(stderr, "velbrin-cli: %d frames analysed in %.2f s (%.0f frames/s)\n",
                 found.frames, seconds, seconds > 0 ? found.frames / seconds : 0.0);
  }
  return found;
}

}  // namespace

void CheckFrameInClip(int32_t frame, int32_t count, const std::string& what) {
  // Only the upper bound is tested: frame 60 in a 60-frame clip fails with "frames 0 to 59".
  if (frame >= count) {
    throw CliError(what + ": frame " + std::to_string(frame) +
                   " is outside the clip (frames 0 to " + std::to_string(count - 1) + ")");
  }
}

void RemarkOnSource(const Options& o, const StreamFormat& format) {
  const std::string remark = SourceRateRemark(format.rate);
  if (!o.quiet && !remark.empty()) std::fprintf(stderr, "%s\n", remark.c_str());
}

RunPlan PlanRun(const Options& o) {
  CheckOptions(o);
  const std::string remark = FixedPatternRemark(o.targetRate);
  if (!o.quiet && !o.analyzeOnly && !remark.empty()) std::fprintf(stderr, "%s\n", remark.c_str());
  RunPlan plan;
  std::optional<Plan> given;
  if (FindsWhileRendering(o)) {
    plan.lookAhead = o.lookAhead;
  } else if (FindsCadence(o)) {
    plan.found = FindFirst(o);
    if (o.analyzeOnly) return plan;
  } else if (!o.planFile.empty()) {
    // The plan's frame count is kept so CloseEdit can compare it with the rendered clip's length.
    given = ReadPlanFile(o.planFile, o.maxFrames);
    plan.clipFrames = given->frames;
  }
  switch (o.phases) {
    case PhaseSource::kPattern:
      // With a plan, its phases are used. With no plan, plan.phases stays empty and Render
      // restores none.
      if (given) plan.phases = std::move(given->phases);
      break;
    case PhaseSource::kFile:
      // Read no further than the capacity, which a longer file is refused for.
      plan.phases = ReadPhaseFile(o.phaseFile, static_cast<size_t>(o.maxFrames));
      break;
    case PhaseSource::kAuto:
      // With a look-ahead there is no report yet; phases reach the plug-in later, as the streaming
      // search decides them.
      if (plan.found) plan.phases = plan.found->choice.phases;
      break;
  }
  // Key frames are bounded by maxFrames now; CloseEdit checks them against the real length.
  for (const KeyCommand& k : o.keys)
    CheckFrameInClip(k.frame, o.maxFrames, "key command " + k.text);
  plan.keys = o.keys;
  // A mark past the most frames an edit may hold lies outside any clip; refused now, before
  // the marks take memory by the highest frame they name.
  for (int32_t f : o.dropPreferred) CheckFrameInClip(f, o.maxFrames, "--drop-preferred");
  std::vector<int32_t> marked = o.dropPreferred;
  // Drop marks found by the search are used only when phases are auto.
  if (o.phases == PhaseSource::kAuto && plan.found)
    marked.insert(marked.end(), plan.found->dropMarks.begin(), plan.found->dropMarks.end());
  if (given) marked.insert(marked.end(), given->dropMarks.begin(), given->dropMarks.end());
  for (int32_t f : marked) MarkToDrop(plan.dropMarks, f);
  switch (o.fieldOrder) {
    case FieldOrderChoice::kTopFirst:
      plan.fieldOrderSwapped = true;
      break;
    case FieldOrderChoice::kBottomFirst:
      plan.fieldOrderSwapped = false;
      break;
    case FieldOrderChoice::kAuto:
      if (plan.found) plan.fieldOrderSwapped = plan.found->choice.fieldOrderSwapped;
      break;
    case FieldOrderChoice::kUnset:
      // Unset takes the report's order, else the plan's, else true, meaning top field first.
      plan.fieldOrderSwapped = plan.found ? plan.found->choice.fieldOrderSwapped
                               : given    ? given->fieldOrderSwapped
                                          : true;
      break;
  }
  return plan;
}

}  // namespace cli
