/*
 * Reads every picture of a clip once into a ClipAnalyzer, then asks the analysis for the phases
 * and a report. MeasurePicture walks the planes of one stored picture. SearchSettingsFor turns the
 * stream's interlace tag into a field-order hint. FindCadence searches a second time, in the other
 * order, when a forced field order disagrees with what the pictures show. ReportFrames turns a
 * finished report into the list of frame numbers a contact sheet draws.
 */
#include "cli/cadence_finding.h"

#include <algorithm>
#include <vector>

#include "analysis/clip_analyzer.h"
#include "cli/cli_error.h"
#include "cli/sample_format.h"

namespace cli {

void MeasurePicture(analysis::ClipAnalyzer& analyzer, const uint8_t* stored,
                    const StreamFormat& format) {
  // Y, then Cb and Cr, each plane's rows one after another.
  analyzer.AddLuma(stored, format.width, format.height, format.bits);
  // The chroma planes follow the luma plane. For 720x480 at 8 bits, Cb starts 345600 bytes in;
  // above 8 bits each sample takes two bytes. A chroma width of 0 skips the loop, so only luma is
  // measured.
  const ChromaPlane chroma = ChromaPlaneOf(format);
  const size_t sampleBytes = format.bits > 8 ? 2 : 1;
  const uint8_t* plane =
      stored + static_cast<size_t>(format.width) * static_cast<size_t>(format.height) * sampleBytes;
  for (int32_t p = 0; p < 2 && chroma.width > 0; ++p) {
    analyzer.AddChroma(p, plane, static_cast<int32_t>(chroma.width),
                       static_cast<int32_t>(chroma.height), format.bits);
    plane += chroma.width * chroma.height * sampleBytes;
  }
}

analysis::SearchSettings SearchSettingsFor(const StreamFormat& format, int32_t capacity) {
  analysis::SearchSettings settings;
  settings.editCapacity = capacity;
  // Only the tags t and b set the hint; any other tag leaves the settings' own default.
  if (format.interlace == "t") settings.declaredFieldOrderSwapped = true;
  if (format.interlace == "b") settings.declaredFieldOrderSwapped = false;
  return settings;
}

analysis::ClipReport FindCadence(FrameSource& source, int32_t capacity,
                                 std::optional<bool> forcedFieldOrderSwapped, Progress* progress) {
  const StreamFormat& format = source.Format();
  analysis::ClipAnalyzer analyzer;
  // Next returns null once the stream ends. The count given to progress is the number of frames
  // measured so far.
  while (const uint8_t* stored = source.Next()) {
    MeasurePicture(analyzer, stored, format);
    if (progress != nullptr) progress->Update(static_cast<int64_t>(analyzer.Measures().size()));
  }
  if (progress != nullptr) progress->Finish();
  // Progress is finished before this throw, so an empty clip still closes its progress display.
  if (analyzer.Measures().empty()) throw CliError("the clip has no frames");
  const analysis::SearchSettings settings = SearchSettingsFor(format, capacity);
  const analysis::PhaseChoice found = analysis::ChoosePhases(analyzer.Measures(), settings);
  if (!forcedFieldOrderSwapped) return analysis::MakeReport(analyzer.Measures(), found, settings);
  analysis::ClipReport report;
  // When the forced order is the one found, the phases already found suit it and are reported as
  // they are.
  if (*forcedFieldOrderSwapped == found.fieldOrderSwapped) {
    report = analysis::MakeReport(analyzer.Measures(), found, settings);
  } else {
    // The phases that suit the order rendered with, so that what the report says of the
    // output holds.
    analysis::PhaseChoice forced = analysis::ChoosePhases(
        analyzer.Measures(), analysis::SearchStart{.fieldOrderSwapped = *forcedFieldOrderSwapped},
        settings);
    // The confidence comes from the clip's own search, not from the forced one.
    forced.fieldOrderConfidence = found.fieldOrderConfidence;
    report = analysis::MakeReport(analyzer.Measures(), forced, settings);
  }
  // Whatever order was forced, the report also records the order the pictures showed.
  report.clipFieldOrderSwapped = found.fieldOrderSwapped;
  return report;
}

std::vector<int32_t> ReportFrames(const analysis::ClipReport& report) {
  std::vector<int32_t> frames;
  for (const analysis::CadenceBreak& b : report.breaks) {
    // A break at frame 0 has no frame before it.
    if (b.frame > 0) frames.push_back(b.frame - 1);
    frames.push_back(b.frame);
  }
  frames.insert(frames.end(), report.dropMarks.begin(), report.dropMarks.end());
  for (const analysis::DropWindow& w : report.troubledWindows) frames.push_back(w.dropped);
  for (const analysis::CombedFrame& c : report.combed) frames.push_back(c.frame);
  frames.insert(frames.end(), report.toInspect.begin(), report.toInspect.end());
  // Out-of-range frames are dropped, then the rest are sorted and deduplicated. The 1000 kept are
  // therefore the lowest-numbered ones.
  std::erase_if(frames, [&](int32_t f) { return f < 0 || f >= report.frames; });
  std::sort(frames.begin(), frames.end());
  frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
  if (frames.size() > 1000) frames.resize(1000);
  // With nothing named, a 10-frame clip gives frames 0 to 9, and a clip with no frames gives an
  // empty list.
  if (frames.empty())
    for (int32_t f = 0; f < std::min(report.frames, 15); ++f) frames.push_back(f);
  return frames;
}

}  // namespace cli
