// The clip held back until its cadence is decided, for --phases auto and --field-order auto
// on a stream read once: each frame is measured as it arrives and waits, as the stream stores
// it, until the search has decided its phase and its window's drop; only then is it handed on
// to be widened and rendered. What waits is bounded by the look-ahead, whatever the clip's
// length.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "analysis/clip_analyzer.h"
#include "analysis/streaming_search.h"
#include "cli/stream_format.h"

namespace cli {

class LookAheadSource final : public FrameSource {
 public:
  // Told each time more frames are decided, before the first of them is handed out.
  using OnDecided = std::function<void(const analysis::StreamingSearch&)>;

  // With `fieldOrderSwapped` the phases are found in that order, whatever the pictures show.
  // The drops are planned for the plug-in's table of `capacity` entries (--max-frames).
  LookAheadSource(FrameSource& source, int32_t lookAhead, int32_t capacity,
                  std::optional<bool> fieldOrderSwapped, OnDecided onDecided);

  const StreamFormat& Format() const override { return source_.Format(); }
  int64_t ExpectedFrames() const override { return source_.ExpectedFrames(); }
  const uint8_t* Next() override;

  // Reads on until the search knows the clip's field order: the first look-ahead's frames,
  // or the whole clip if it is shorter. Throws CliError for a clip without frames, or one
  // whose stream breaks off.
  bool FieldOrderSwapped();
  // The search, finished once Next has answered null.
  const analysis::StreamingSearch& Search() const { return search_; }
  // The most frames waiting at one time.
  int32_t MostHeld() const { return mostHeld_; }

 private:
  void ReadOne();

  FrameSource& source_;
  size_t frameBytes_;
  analysis::ClipAnalyzer analyzer_;
  analysis::StreamingSearch search_;
  OnDecided onDecided_;
  std::deque<std::vector<uint8_t>> held_;  // read and not handed out, oldest first
  std::vector<std::vector<uint8_t>> spare_;
  std::vector<uint8_t> handed_;  // the frame Next answered last
  int32_t handedOut_ = 0;
  int32_t told_ = 0;  // frames decided when onDecided was last called
  int32_t mostHeld_ = 0;
  bool ended_ = false;
};

}  // namespace cli
