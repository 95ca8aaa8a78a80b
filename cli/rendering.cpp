/*
 * Carries a planned run through the plug-in. OpenEdit points the edit at its frame window and drop
 * marks before loading the plug-in, and RunOutputs opens the output clip and the contact sheet.
 * Render starts the plug-in, feeds it every frame and writes the kept ones; CloseEdit checks named
 * frames against the length now known, stores phases and shuts the plug-in down; Finish commits
 * the outputs and prints notes. The order matters: CloseEdit shuts down what Render started, and
 * Finish commits only once CloseEdit's checks have passed.
 */
#include "cli/rendering.h"

#include <cstdio>
#include <vector>

#include "abi/editor_abi.h"
#include "cadence/save_selection.h"
#include "cli/cadence_finding.h"
#include "cli/cli_error.h"
#include "cli/output_rate.h"
#include "cli/progress.h"
#include "cli/system.h"

namespace cli {

OpenEdit::OpenEdit(const Options& o, const RunPlan& plan, const StreamFormat& format)
    : window(format, 2) {
  // The edit's pointers are set before OpenPlugin, so the plug-in's services can answer from them
  // from the start.
  edit.window = &window;
  edit.maxFrames = o.maxFrames;
  edit.dropPreferred = &plan.dropMarks;
  plugin = OpenPlugin(o, edit);
}

RunOutputs::RunOutputs(const Options& o, const RunPlan& plan, const StreamFormat& input)
    : format(input) {
  // The output rate is derived from the input rate and the target rate. At a rate that follows the
  // cadence, the interlace field is set to a single 'p'.
  format.rate = OutputRate(input.rate, o.targetRate);
  // At the film's rates every frame written is a whole film picture: flagged interlaced, as
  // a telecined source is, it would be taken apart into fields again downstream. The 4:2:0
  // chroma rows, each field's spread over its own rows, are the film's rows put back.
  if (cadence::FollowsCadence(o.targetRate)) format.interlace.assign(1, 'p');
  if (!o.output.empty()) {
    file = std::make_unique<OutputFile>(o.output);
    writer = std::make_unique<Y4mWriter>(file->File(), file->Name(), format);
  }
  // The sheet's frames come from the report when that is asked for and a report exists. Otherwise
  // they come from the given first frame and count.
  if (!o.sheet.empty() && o.sheetFromReport && plan.found) {
    sheet = std::make_unique<ContactSheet>(input, ReportFrames(*plan.found));
  } else if (!o.sheet.empty()) {
    sheet = std::make_unique<ContactSheet>(input, o.sheetFirst, o.sheetCount);
  }
  // Findings are marked here only if a report exists before the render. A streamed run marks them
  // after the clip ends, in ReportStreamed.
  if (sheet && plan.found) MarkFindings(*sheet, *plan.found);
}

void MarkFindings(ContactSheet& sheet, const analysis::ClipReport& found) {
  for (const analysis::CadenceBreak& b : found.breaks) sheet.MarkBreak(b.frame);
  for (const analysis::CombedFrame& c : found.combed) sheet.MarkCombed(c.frame);
  // Frames listed for inspection get the same mark as combed frames.
  for (int32_t f : found.toInspect) sheet.MarkCombed(f);
}

Rendered Render(const Options& o, const RunPlan& plan, FrameSource& source, OpenEdit& open,
                RunOutputs& out) {
  const StreamFormat& format = source.Format();
  PluginBackend& plugin = *open.plugin;
  FrameWindow& window = open.window;
  std::vector<uint8_t> picture(format.FrameBytes());
  plugin.Startup();
  plugin.Send(editor_abi::MsgEditOpened, 0);
  // Phases are restored after MsgEditOpened and before any key or render.
  if (plan.phases) plugin.RestorePhases(*plan.phases);
  bool haveFirst = false;
  if (!plan.keys.empty()) {
    // The editor shows the first frame once the edit is open, which tells the plug-in that
    // its table is in use; only then do the keys act. The redraw that a key asks for is
    // not needed: every frame is rendered afresh below.
    haveFirst = window.Advance(source);
    if (!haveFirst) throw CliError("the clip has no frames");
    plugin.Render(0, picture.data(), format.width, format.height, plan.fieldOrderSwapped);
    for (const KeyCommand& k : plan.keys) {
      // A key with virtualKey 0 stands for the reset button and is sent as a WM_COMMAND with that
      // button's id.
      if (k.virtualKey == 0)
        plugin.Send(WM_COMMAND, editor_abi::ResetButtonId);
      else
        plugin.PressKey(k.frame, k.virtualKey, k.ctrl);
    }
  }

  Progress progress(stderr, !o.quiet && IsTerminal(stderr), {}, source.ExpectedFrames());
  Rendered r;
  for (int32_t frame = 0;; ++frame) {
    // When frame 0 was already advanced for the keys, it is not advanced again. Otherwise each
    // pass pulls one frame, and the loop ends when the source has none left.
    if (!(frame == 0 && haveFirst) && !window.Advance(source)) break;
    // Count grows with each advance, so with maxFrames 100 the run fails on the 101st frame,
    // before it is rendered.
    if (window.Count() > o.maxFrames) {
      throw CliError("the clip has more than " + std::to_string(o.maxFrames) +
                     " frames, the most an edit may hold (raise --max-frames)");
    }
    // Updated before the render, so the plug-in's services see this frame as current and the count
    // read so far.
    open.edit.frameCount = window.Count();
    open.edit.currentFrame = frame;
    plugin.Render(frame, picture.data(), format.width, format.height, plan.fieldOrderSwapped);
    const bool kept = plugin.KeepForSave(frame, frame, o.targetRate);
    if (kept && out.writer) out.writer->Write(picture.data());
    if (out.sheet && out.sheet->Covers(frame)) {
      out.sheet->AddSource(frame, window.Frame(frame));
      // The output tile gets its index among the written frames, or -1 when the frame was dropped.
      // r.written is increased only after this, so the first kept frame is 0.
      out.sheet->AddOutput(frame, picture.data(), kept ? r.written : -1);
    }
    r.written += kept;
    progress.Update(frame + 1, r.written);
  }
  progress.Finish();
  r.frames = window.Count();
  r.seconds = progress.Seconds();
  return r;
}

void CloseEdit(const Options& o, const RunPlan& plan, OpenEdit& open, const Rendered& r) {
  if (r.frames == 0) throw CliError("the clip has no frames");
  // A clipFrames of 0 means no plan file gave a length, so there is nothing to compare.
  if (plan.clipFrames != 0 && plan.clipFrames != r.frames) {
    throw CliError("the plan " + o.planFile + " is for a clip of " +
                   std::to_string(plan.clipFrames) + " frames, this one has " +
                   std::to_string(r.frames));
  }
  // Earlier these frames were checked only against maxFrames; now they are checked against the
  // clip's real length.
  for (const KeyCommand& k : plan.keys)
    CheckFrameInClip(k.frame, r.frames, "key command " + k.text);
  for (int32_t f : o.dropPreferred) CheckFrameInClip(f, r.frames, "--drop-preferred");
  if (o.sheetRangeGiven) CheckFrameInClip(o.sheetFirst, r.frames, "--sheet-frames");
  if (open.edit.missedFetches != 0)
    throw CliError("the plug-in asked for source frames this host no longer held");
  if (!o.storePhases.empty()) {
    std::vector<uint8_t> block;
    if (!open.plugin->StorePhases(&block)) throw CliError("the plug-in stored no phases");
    WriteWholeFile(o.storePhases, block.data(), block.size());
  }
  // Shutdown clears started_, so the Plugin destructor does not shut the plug-in down a second
  // time.
  open.plugin->Send(editor_abi::MsgEditClosed, 0);
  open.plugin->Shutdown();
}

void Finish(const Options& o, const RunPlan& plan, RunOutputs& out, const Rendered& r) {
  // The writer is finished before the file is committed, and the sheet is saved last.
  if (out.writer) out.writer->Finish();
  if (out.file) out.file->Commit();
  if (out.sheet) out.sheet->Save(o.sheet);
  // A phase file of another length is most likely another clip's: said even in a quiet run.
  if (o.phases == PhaseSource::kFile && plan.phases &&
      plan.phases->size() != static_cast<size_t>(r.frames))
    std::fprintf(stderr, "%s\n",
                 PhaseFileLengthNote(o.phaseFile, plan.phases->size(), r.frames).c_str());
  // Quiet runs stop here, after the phase-length note, which is printed regardless.
  if (o.quiet) return;
  std::fprintf(stderr, "%s\n",
               Summary(r.frames, r.written, out.format.rate, o.targetRate, r.seconds).c_str());
  if (!out.file)
    std::fprintf(stderr,
                 "velbrin-cli: no clip was written: name one with -o FILE, or -o - for "
                 "standard output\n");
}

std::string PhaseFileLengthNote(const std::string& path, size_t phases, int32_t frames) {
  const std::string head = "velbrin-cli: note: the phase file " + Printable(path) + " holds " +
                           std::to_string(phases) + " phases for a clip of " +
                           std::to_string(frames) + " frames: ";
  // 60 phases for 50 frames gives "the last 10 were not used". 0 phases gives the every-frame
  // note. 50 phases for 60 frames gives "frames 50 to 59 kept their default phases".
  if (phases > static_cast<size_t>(frames))
    return head + "the last " + std::to_string(phases - static_cast<size_t>(frames)) +
           " were not used";
  if (phases == 0) return head + "every frame took its default phase";
  return head + "frames " + std::to_string(phases) + " to " + std::to_string(frames - 1) +
         " kept their default phases (the frame number mod 5)";
}

}  // namespace cli
