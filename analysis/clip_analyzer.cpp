/*
 * Measures each picture against the one before: AddLuma copies the luma into a held plane, appends
 * one FrameMeasures from it and the previous plane, then swaps the two. AddChroma, called
 * afterwards, folds each chroma plane's change into that latest entry.
 */
#include "analysis/clip_analyzer.h"

#include <algorithm>
#include <array>
#include <utility>

namespace analysis {

void ClipAnalyzer::AddLuma(const uint8_t* stored, int32_t width, int32_t height, int32_t bits) {
  if (bits > 8)
    Measure(words_, stored, width, height, bits);
  else
    Measure(bytes_, stored, width, height, bits);
}

void ClipAnalyzer::AddChroma(int32_t plane, const uint8_t* stored, int32_t width, int32_t height,
                             int32_t bits) {
  // Chroma only amends the last luma entry, so it is ignored before any AddLuma, or for a plane
  // other than 0 or 1.
  if (measures_.empty() || plane < 0 || plane > 1) return;
  const auto p = static_cast<size_t>(plane);
  if (bits > 8)
    MeasureColour(chromaWords_[p], stored, width, height, bits);
  else
    MeasureColour(chromaBytes_[p], stored, width, height, bits);
}

template <typename Sample>
void ClipAnalyzer::MeasureColour(Held<Sample>& held, const uint8_t* stored, int32_t width,
                                 int32_t height, int32_t bits) {
  CopyLuma(stored, width, height, bits, held.current);
  // The previous plane starts empty, so its size differs until one plane has been held; until then
  // the plane is compared with itself.
  const bool first = held.previous.samples.size() != held.current.samples.size();
  const std::array<double, 2> change =
      ColourChange(first ? held.current : held.previous, held.current);
  FrameMeasures& m = measures_.back();
  // Both chroma planes feed the same two per-field slots, so each slot keeps the larger change.
  for (size_t f = 0; f < 2; ++f) m.colourChange[f] = std::max(m.colourChange[f], change[f]);
  std::swap(held.previous, held.current);
}

template <typename Sample>
void ClipAnalyzer::Measure(Held<Sample>& held, const uint8_t* stored, int32_t width, int32_t height,
                           int32_t bits) {
  CopyLuma(stored, width, height, bits, held.current);
  measures_.push_back(MeasureFrame(measures_.empty() ? held.current : held.previous, held.current));
  std::swap(held.previous, held.current);
}

}  // namespace analysis
