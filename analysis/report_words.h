// The words and numbers both renderings of a report share.
#pragma once

#include <algorithm>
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

// The key names of one break, each quoted for JSON or all spaced for text.
inline void PutKeys(std::ostringstream& out, const std::vector<KeyPress>& keys, bool json) {
  for (size_t i = 0; i < keys.size(); ++i) {
    if (i > 0) out << (json ? ", " : " ");
    if (json) out << '"';
    out << KeyName(keys[i].key);
    if (json) out << '"';
  }
}

// A frame that combs, or one to look at, as both renderings list them: in frame order.
struct FrameNote {
  int32_t frame;
  const CombedFrame* combed;  // null: to be looked at
};

inline std::vector<FrameNote> FrameNotes(const ClipReport& r) {
  std::vector<FrameNote> notes;
  for (const CombedFrame& c : r.combed) notes.push_back({c.frame, &c});
  for (int32_t f : r.toInspect) notes.push_back({f, nullptr});
  std::stable_sort(notes.begin(), notes.end(),
                   [](const FrameNote& a, const FrameNote& b) { return a.frame < b.frame; });
  return notes;
}

}  // namespace analysis::report_words
