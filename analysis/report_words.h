// The words and numbers both renderings of a report share.
#pragma once

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/clip_report.h"

namespace analysis::report_words {

inline const char* KindName(FrameKind kind) {
  switch (kind) {
    case FrameKind::kFilm:
      return "film";
    case FrameKind::kStill:
      return "still";
    case FrameKind::kVideo:
      return "video";
  }
  return "film";
}

inline std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

inline const char* Bool(bool value) { return value ? "true" : "false"; }

// Whether a stretch without cadence is video of 60 fields a second, which combs as it stands.
inline bool Interlaced(const ClipReport& report, const FrameRun& run) {
  for (const FrameRun& i : report.interlaced)
    if (i.first == run.first && i.count == run.count) return true;
  return false;
}

// The key names of one break, each quoted for JSON or all spaced for text.
inline void PutKeys(std::ostringstream& out, const std::vector<KeyPress>& keys, bool json) {
  for (size_t i = 0; i < keys.size(); ++i) {
    if (i > 0) out << (json ? ", " : " ");
    if (json) out << '"';
    out << KeyName(keys[i].key);
    if (json) out << '"';
  }
}

}  // namespace analysis::report_words
