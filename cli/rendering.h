// The render of a planned run, stage by stage: the edit opened in the plug-in over the clip,
// the outputs opened, every frame rendered and the kept ones written, the edit closed once
// the clip's length is known, and the outputs finished.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "cli/contact_sheet.h"
#include "cli/edit.h"
#include "cli/frame_window.h"
#include "cli/options.h"
#include "cli/output_file.h"
#include "cli/plugin_backend.h"
#include "cli/run_plan.h"
#include "cli/stream_format.h"
#include "cli/y4m_writer.h"

namespace cli {

// The edit the editor holds open over the clip, and the plug-in answering from it. It stays
// where it was made: the plug-in holds on to the edit, and the edit to the window and marks.
struct OpenEdit {
  // Throws CliError when the plug-in cannot be had.
  OpenEdit(const Options& o, const RunPlan& plan, const StreamFormat& format);
  OpenEdit(const OpenEdit&) = delete;
  OpenEdit& operator=(const OpenEdit&) = delete;

  FrameWindow window;
  Edit edit;
  std::unique_ptr<PluginBackend> plugin;
};

// Where the rendered frames go: the clip, whose header is written at once, and the sheet.
struct RunOutputs {
  RunOutputs(const Options& o, const RunPlan& plan, const StreamFormat& input);

  StreamFormat format;  // of the written clip
  std::unique_ptr<OutputFile> file;
  std::unique_ptr<Y4mWriter> writer;
  std::unique_ptr<ContactSheet> sheet;
};

// The breaks and the frames that comb, drawn on the sheet.
void MarkFindings(ContactSheet& sheet, const analysis::ClipReport& found);

struct Rendered {
  int32_t frames = 0;
  int64_t written = 0;
  double seconds = 0;
};

// Opens the edit in the plug-in, restores the plan's phases, presses its keys and renders
// every frame of the clip, writing those a save at the target rate keeps.
Rendered Render(const Options& o, const RunPlan& plan, FrameSource& source, OpenEdit& open,
                RunOutputs& out);

// Checks what named frames, and the plan's length, against the clip's length, now known, stores the
// phases and closes the edit.
void CloseEdit(const Options& o, const RunPlan& plan, OpenEdit& open, const Rendered& r);

// The clip and the sheet appear under their names only now, once all went well; then the
// summary, and a note where a phase file's length was not the clip's or no clip was written.
void Finish(const Options& o, const RunPlan& plan, RunOutputs& out, const Rendered& r);

// "velbrin-cli: note: the phase file p.phases holds 50 phases for a clip of 60 frames: ..."
// with what became of the frames past its end or of the phases past the clip's.
std::string PhaseFileLengthNote(const std::string& path, size_t phases, int32_t frames);

}  // namespace cli
