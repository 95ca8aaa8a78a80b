// The cadence of a whole clip, found from its pictures before anything is rendered: what
// --phases auto, --field-order auto and --analyze stand on.
#pragma once

#include "analysis/clip_report.h"
#include "cli/stream_format.h"

namespace cli {

// Reads every frame of `source` once and measures it; no picture is kept. Throws CliError
// for a clip without frames.
analysis::ClipReport FindCadence(FrameSource& source);

}  // namespace cli
