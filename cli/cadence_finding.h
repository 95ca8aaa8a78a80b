// The cadence of a whole clip, found from its pictures before anything is rendered: what
// --phases auto, --field-order auto and --analyze stand on.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/clip_analyzer.h"
#include "analysis/clip_report.h"
#include "cli/progress.h"
#include "cli/stream_format.h"

namespace cli {

// Measures the next picture of a clip as stored (cli/sample_format.h): its luma, and its chroma
// but for greyscale.
void MeasurePicture(analysis::ClipAnalyzer& analyzer, const uint8_t* stored,
                    const StreamFormat& format);

// The search's settings for a clip of `format` whose drops are planned for the plug-in's table
// of `capacity` entries (--max-frames): the order the stream's I tag declares (t or b) decides
// the field order where the pictures cannot.
analysis::SearchSettings SearchSettingsFor(const StreamFormat& format, int32_t capacity);

// Reads every frame of `source` once and measures it; no picture is kept. The drops are planned
// for the plug-in's table of `capacity` entries (--max-frames). With `forcedFieldOrderSwapped`,
// the phases are found in that order, whatever the pictures show, and the report says both.
// `progress`, when given, is told of every frame read. Throws CliError for a clip without
// frames.
analysis::ClipReport FindCadence(FrameSource& source, int32_t capacity,
                                 std::optional<bool> forcedFieldOrderSwapped = std::nullopt,
                                 Progress* progress = nullptr);

// A field-order confidence above this says the clip's order plainly: clean film, even through
// a lossy encoding, scores 0.6 or more; video, stills and noise stay below 0.1.
inline constexpr double kPlainFieldOrder = 0.3;

// The frames the report names, for a contact sheet: each break with the frame before it, the
// drop marks, the frames a save drops in a window that loses a picture or keeps a repeat, and
// the frames that comb or are to be looked at; the first 1000 of them, or frames 0 to 14 when
// it names none.
std::vector<int32_t> ReportFrames(const analysis::ClipReport& report);

}  // namespace cli
