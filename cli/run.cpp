#include "cli/run.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

#include "abi/editor_abi.h"
#include "cadence/save_selection.h"
#include "cli/cadence_finding.h"
#include "cli/cli_error.h"
#include "cli/contact_sheet.h"
#include "cli/frame_window.h"
#include "cli/options.h"
#include "cli/output_file.h"
#include "cli/output_rate.h"
#include "cli/plugin_backend.h"
#include "cli/progress.h"
#include "cli/system.h"
#include "cli/y4m_reader.h"
#include "cli/y4m_writer.h"

namespace cli {
namespace {

std::unique_ptr<FrameSource> OpenSource(const Options& o, std::FILE** file) {
  if (o.input.empty()) return std::make_unique<SampleClip>(o.sampleFrames, o.fieldOrder);
  if (o.input == "-") {
    UseBinaryMode(stdin);
    *file = stdin;
  } else {
    *file = std::fopen(o.input.c_str(), "rb");
    if (*file == nullptr)
      throw CliError("cannot open input " + o.input + ": " + std::strerror(errno));
  }
  std::setvbuf(*file, nullptr, _IOFBF, 1 << 20);
  return std::make_unique<Y4mReader>(*file, o.input == "-" ? "standard input" : o.input);
}

void CheckFrameInClip(int32_t frame, int32_t count, const std::string& what) {
  if (frame >= count) {
    throw CliError(what + ": frame " + std::to_string(frame) +
                   " is outside the clip (frames 0 to " + std::to_string(count - 1) + ")");
  }
}

// What the analysis found: JSON to the report file, or text on standard output; and a text
// summary on standard error unless the run is quiet or the text went to standard output.
void ReportFindings(const Options& o, const analysis::ClipReport& report) {
  if (o.report == "-") {
    std::fputs(analysis::ReportText(report).c_str(), stdout);
    std::fflush(stdout);
  } else if (!o.report.empty()) {
    const std::string json = analysis::ReportJson(report);
    WriteWholeFile(o.report, reinterpret_cast<const uint8_t*>(json.data()), json.size());
  }
  if (!o.quiet && o.report != "-") std::fputs(analysis::ReportText(report).c_str(), stderr);
}

// Finds the cadence before the run: a first pass over the whole clip.
analysis::ClipReport FindFirst(const Options& o) {
  const auto start = std::chrono::steady_clock::now();
  std::FILE* file = nullptr;
  std::optional<analysis::ClipReport> found;
  {
    const std::unique_ptr<FrameSource> source = OpenSource(o, &file);
    found = FindCadence(*source);
  }  // the reader has stopped before its file is closed
  if (file != nullptr && file != stdin) std::fclose(file);
  if (found->frames > o.maxFrames) {
    throw CliError("the clip has more than " + std::to_string(o.maxFrames) +
                   " frames, the most an edit may hold (raise --max-frames)");
  }
  ReportFindings(o, *found);
  if (!o.quiet) {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(stderr, "velbrin-cli: %d frames analysed in %.2f s (%.0f frames/s)\n",
                 found->frames, seconds, seconds > 0 ? found->frames / seconds : 0.0);
  }
  return std::move(*found);
}

void CheckFindingOptions(const Options& o) {
  const bool finding = o.autoPhases || o.autoFieldOrder || o.analyzeOnly;
  if (o.analyzeOnly && !o.output.empty()) throw CliError("--analyze writes no clip: leave out -o");
  if (o.analyzeOnly && !o.sheet.empty())
    throw CliError("--analyze renders no frame for a sheet: leave out --sheet");
  if ((o.autoPhases || o.autoFieldOrder) && !o.analyzeOnly && o.input == "-") {
    throw CliError(
        "--phases auto and --field-order auto read the clip twice, first to find its "
        "cadence: give it as a file with -i, or find it in one pass with --analyze");
  }
  if (!o.report.empty() && !finding)
    throw CliError("--report needs --analyze, --phases auto or --field-order auto");
  if (o.report == "-" && o.output == "-")
    throw CliError("--report - and -o - would both write to standard output");
}

int Run(const Options& o) {
  if (cadence::KeptFramesPerGroup(o.targetRate) == 0)
    throw CliError("target rate " + std::to_string(o.targetRate) +
                   " writes no frame: use 6 or more");
  CheckFindingOptions(o);
  std::optional<analysis::ClipReport> found;
  if (o.autoPhases || o.autoFieldOrder || o.analyzeOnly) {
    found = FindFirst(o);
    if (o.analyzeOnly) {
      const std::vector<uint8_t>& p = found->choice.phases;
      if (!o.storePhases.empty()) WriteWholeFile(o.storePhases, p.data(), p.size());
      return 0;
    }
  }
  std::vector<uint8_t> phases;
  if (!o.phaseFile.empty()) {
    // Read no further than the capacity, which a longer file is refused for.
    phases = ReadPhaseFile(o.phaseFile, static_cast<size_t>(o.maxFrames));
  }
  for (const KeyCommand& k : o.keys)
    CheckFrameInClip(k.frame, o.maxFrames, "key command " + k.text);
  // A mark past the most frames an edit may hold lies outside any clip; refused now, before
  // the marks take memory by the highest frame they name.
  for (int32_t f : o.dropPreferred) CheckFrameInClip(f, o.maxFrames, "--drop-preferred");

  std::FILE* inputFile = nullptr;
  std::unique_ptr<FrameSource> source = OpenSource(o, &inputFile);
  const StreamFormat& format = source->Format();

  Edit edit;
  FrameWindow window(format.FrameBytes(), 2);
  std::vector<bool> marks;
  std::vector<int32_t> marked = o.dropPreferred;
  if (found && o.autoPhases) {
    phases = found->choice.phases;
    marked.insert(marked.end(), found->dropMarks.begin(), found->dropMarks.end());
  }
  for (int32_t f : marked) {
    if (static_cast<size_t>(f) >= marks.size()) marks.resize(static_cast<size_t>(f) + 1);
    marks[static_cast<size_t>(f)] = true;
  }
  edit.window = &window;
  edit.maxFrames = o.maxFrames;
  edit.dropPreferred = &marks;
  const std::unique_ptr<PluginBackend> backend = OpenPlugin(o, edit);
  PluginBackend& plugin = *backend;

  StreamFormat outFormat = format;
  outFormat.rate = OutputRate(format.rate, o.targetRate);
  std::unique_ptr<OutputFile> out;
  std::unique_ptr<Y4mWriter> writer;
  if (!o.output.empty()) {
    out = std::make_unique<OutputFile>(o.output);
    writer = std::make_unique<Y4mWriter>(out->File(), out->Name(), outFormat);
  }
  std::unique_ptr<ContactSheet> sheet;
  if (!o.sheet.empty()) {
    sheet = std::make_unique<ContactSheet>(format, o.sheetFirst, o.sheetCount);
    if (found) {
      for (const analysis::CadenceBreak& b : found->breaks) sheet->MarkBreak(b.frame);
      for (const analysis::CombedFrame& c : found->combed) sheet->MarkCombed(c.frame);
    }
  }

  try {
    // The plug-in's flag puts the previous frame's field in the odd rows, which is what a
    // clip whose top field comes first needs.
    const bool topFirst = found && o.autoFieldOrder ? found->choice.fieldOrderSwapped
                                                    : o.fieldOrder == FieldOrder::kTopFirst;
    std::vector<uint8_t> picture(format.FrameBytes());
    plugin.Startup();
    plugin.Send(editor_abi::MsgEditOpened, 0);
    if (!o.phaseFile.empty() || o.autoPhases) plugin.RestorePhases(phases);
    bool haveFirst = false;
    if (!o.keys.empty()) {
      // The editor shows the first frame once the edit is open, which tells the plug-in that
      // its table is in use; only then do the keys act. The redraw that a key asks for is
      // not needed: every frame is rendered afresh below.
      haveFirst = window.Advance(*source);
      if (!haveFirst) throw CliError("the clip has no frames");
      plugin.Render(0, picture.data(), format.width, format.height, topFirst);
      for (const KeyCommand& k : o.keys) {
        if (k.virtualKey == 0)
          plugin.Send(WM_COMMAND, editor_abi::ResetButtonId);
        else
          plugin.PressKey(k.frame, k.virtualKey, k.ctrl);
      }
    }

    Progress progress(stderr, !o.quiet && IsTerminal(stderr));
    int64_t written = 0;
    for (int32_t frame = 0;; ++frame) {
      if (!(frame == 0 && haveFirst) && !window.Advance(*source)) break;
      if (window.Count() > o.maxFrames) {
        throw CliError("the clip has more than " + std::to_string(o.maxFrames) +
                       " frames, the most an edit may hold (raise --max-frames)");
      }
      edit.frameCount = window.Count();
      edit.currentFrame = frame;
      plugin.Render(frame, picture.data(), format.width, format.height, topFirst);
      const bool kept = plugin.KeepForSave(frame, frame, o.targetRate);
      if (kept && writer) writer->Write(picture.data());
      if (sheet && sheet->Covers(frame)) {
        sheet->AddSource(frame, window.Frame(frame));
        sheet->AddOutput(frame, picture.data(), kept ? written : -1);
      }
      written += kept;
      progress.Update(frame + 1, written);
    }
    progress.Finish();

    const int32_t count = window.Count();
    if (count == 0) throw CliError("the clip has no frames");
    for (const KeyCommand& k : o.keys) CheckFrameInClip(k.frame, count, "key command " + k.text);
    for (int32_t f : o.dropPreferred) CheckFrameInClip(f, count, "--drop-preferred");
    if (o.sheetRangeGiven) CheckFrameInClip(o.sheetFirst, count, "--sheet-frames");
    if (edit.missedFetches != 0)
      throw CliError("the plug-in asked for source frames this host no longer held");

    // The edit's length is known only now that the stream has ended, so the phases are
    // stored after the last frame.
    if (!o.storePhases.empty()) {
      std::vector<uint8_t> block;
      if (!plugin.StorePhases(&block)) throw CliError("the plug-in stored no phases");
      WriteWholeFile(o.storePhases, block.data(), block.size());
    }
    plugin.Send(editor_abi::MsgEditClosed, 0);
    plugin.Shutdown();
    if (writer) writer->Finish();
    if (out) out->Commit();
    if (sheet) sheet->Save(o.sheet);
    if (inputFile != nullptr && inputFile != stdin) std::fclose(inputFile);

    if (!o.quiet) {
      std::fprintf(
          stderr, "%s\n",
          Summary(count, written, outFormat.rate, o.targetRate, progress.Seconds()).c_str());
    }
  } catch (const CliError& e) {
    if (out && out->IsStdout()) {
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
