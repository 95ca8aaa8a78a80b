#include "analysis/clip_analyzer.h"

#include <utility>

namespace analysis {

void ClipAnalyzer::AddLuma(const uint8_t* stored, int32_t width, int32_t height, int32_t bits) {
  if (bits > 8)
    Measure(words_, stored, width, height, bits);
  else
    Measure(bytes_, stored, width, height, bits);
}

template <typename Sample>
void ClipAnalyzer::Measure(Held<Sample>& held, const uint8_t* stored, int32_t width, int32_t height,
                           int32_t bits) {
  CopyLuma(stored, width, height, bits, held.current);
  measures_.push_back(MeasureFrame(measures_.empty() ? held.current : held.previous, held.current));
  std::swap(held.previous, held.current);
}

}  // namespace analysis
