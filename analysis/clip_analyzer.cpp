#include "analysis/clip_analyzer.h"

#include <utility>

namespace analysis {

void ClipAnalyzer::AddFrame(const uint8_t* pixels, int32_t width, int32_t height, int32_t pitch) {
  ExtractLuma(pixels, width, height, pitch, current_);
  Measure();
}

void ClipAnalyzer::AddLuma(LumaPlane& plane) {
  std::swap(current_, plane);
  Measure();
}

void ClipAnalyzer::Measure() {
  measures_.push_back(MeasureFrame(measures_.empty() ? current_ : previous_, current_));
  std::swap(previous_, current_);
}

}  // namespace analysis
