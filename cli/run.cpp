#include "cli/run.h"

#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "cli/cli_error.h"
#include "cli/clip_input.h"
#include "cli/look_ahead_source.h"
#include "cli/options.h"
#include "cli/output_file.h"
#include "cli/plugin_backend.h"
#include "cli/rendering.h"
#include "cli/run_plan.h"

namespace cli {
namespace {

// What the search has decided, as the editor would hold it: the phases of the decided frames
// restored into the plug-in's table (entries past them keep the default pattern until they
// are decided in turn) and the new drop marks set in the edit.
void TakeDecisions(const Options& o, const analysis::StreamingSearch& search, OpenEdit& open,
                   RunPlan& plan, size_t& marksTaken) {
  if (o.phases != PhaseSource::kAuto) return;
  const std::vector<uint8_t>& phases = search.Phases();
  open.plugin->RestorePhases(
      std::vector<uint8_t>(phases.begin(), phases.begin() + search.Decided()));
  const std::vector<int32_t>& marks = search.DropMarks();
  for (; marksTaken < marks.size(); ++marksTaken) MarkToDrop(plan.dropMarks, marks[marksTaken]);
}

// Where the clip's field order, or the phases, differ from what a search of the whole clip
// would decide, the output may be worse than that search's: said in a line, with the way to
// read further ahead.
void NoteDisagreement(const Options& o, const analysis::StreamingSearch& search) {
  const analysis::StreamAgreement a = search.CompareWithWholeSearch();
  if (!a.fieldOrder) {
    std::fprintf(stderr,
                 "velbrin-cli: note: the field order was found from the first %d frames; the "
                 "whole clip shows the other one (--field-order tff or bff forces one)\n",
                 o.lookAhead);
  } else if (!a.Same()) {
    std::string what;
    if (a.phasesDiffering > 0)
      what = std::to_string(a.phasesDiffering) + " frames' phases (from frame " +
             std::to_string(a.firstDiffering) + ")";
    if (a.marksDiffering > 0)
      what += (what.empty() ? "" : " and ") + std::to_string(a.marksDiffering) + " drop marks";
    std::fprintf(stderr,
                 "velbrin-cli: note: a search of the whole clip would decide %s otherwise: a "
                 "longer --look-ahead than %d, or --look-ahead all with the clip in a file, reads "
                 "further ahead\n",
                 what.c_str(), o.lookAhead);
  }
}

// Once the clip has ended: the report of what was decided as it streamed.
void ReportStreamed(const Options& o, const LookAheadSource& lookAhead, RunOutputs& out) {
  const analysis::ClipReport report = lookAhead.Search().Report();
  WarnOfForcedFieldOrder(report);
  ReportFindings(o, report);
  WritePlanOut(o, report);
  if (out.sheet) MarkFindings(*out.sheet, report);
  NoteDisagreement(o, lookAhead.Search());
  if (!o.quiet)
    std::fprintf(stderr, "velbrin-cli: cadence found in the same pass, at most %d frames held\n",
                 lookAhead.MostHeld());
}

// The stages of a run over one plan: plan it, open the clip, open the edit and the outputs,
// render, close the edit, finish. Where the cadence is found as the clip streams, the render
// reads the clip through a look-ahead that decides it a stretch ahead.
int Run(const Options& o) {
  RunPlan plan = PlanRun(o);
  if (o.analyzeOnly) {
    const std::vector<uint8_t>& p = plan.found->choice.phases;
    if (!o.storePhases.empty()) WriteWholeFile(o.storePhases, p.data(), p.size());
    return 0;
  }
  ClipInput clip(o);
  if (!plan.found) RemarkOnSource(o, clip.Source().Format());
  OpenEdit open(o, plan, clip.Source().Format());
  RunOutputs out(o, plan, clip.Source().Format());
  std::unique_ptr<LookAheadSource> lookAhead;
  size_t marksTaken = 0;
  if (plan.lookAhead > 0) {
    lookAhead = std::make_unique<LookAheadSource>(
        clip.Source(), plan.lookAhead, o.maxFrames, ForcedFieldOrderSwapped(o),
        [&](const analysis::StreamingSearch& search) {
          TakeDecisions(o, search, open, plan, marksTaken);
        });
  }
  try {
    if (lookAhead && !ForcedFieldOrderSwapped(o))
      plan.fieldOrderSwapped = lookAhead->FieldOrderSwapped();
    const Rendered rendered = Render(o, plan, lookAhead ? *lookAhead : clip.Source(), open, out);
    if (lookAhead) ReportStreamed(o, *lookAhead, out);
    CloseEdit(o, plan, open, rendered);
    Finish(o, plan, out, rendered);
  } catch (const CliError& e) {
    if (out.file && out.file->IsStdout()) {
      throw CliError(std::string(e.what()) +
                     " (what was written to standard output is incomplete)");
    }
    throw;
  }
  return 0;
}

}  // namespace

int Main(int argc, const char* const* argv) {
  try {
    const Options options = ParseOptions(argc, argv);
    if (options.help) {
      std::fputs(Usage(kUsageLine).c_str(), stdout);
      return 0;
    }
    if (options.version) {
      std::printf("%s\n", VersionLine().c_str());
      return 0;
    }
    const NamedFile outputs[] = {{options.output, "-o"},
                                 {options.report, "--report"},
                                 {options.sheet, "--sheet"},
                                 {options.storePhases, "--store-phases"}};
    const NamedFile inputs[] = {{options.input, "-i"}, {options.phaseFile, "--phases"}};
    CheckOutputsSpareInputs(outputs, inputs);
    return Run(options);
  } catch (const CliError& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "velbrin-cli: error: %s\n", e.what());
    return 1;
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "velbrin-cli: error: out of memory\n");
    return 1;
  }
}

}  // namespace cli
