/*
 * Holds stored frames back until the streaming search decides them, measuring each frame as it
 * arrives. Next hands out only decided frames, and FieldOrderSwapped reads ahead only as far as it
 * must. Buffers that have been handed out are reused as spare storage.
 */
#include "cli/look_ahead_source.h"

#include <algorithm>
#include <utility>

#include "cli/cadence_finding.h"
#include "cli/cli_error.h"
#include "cli/sample_format.h"

namespace cli {

LookAheadSource::LookAheadSource(FrameSource& source, int32_t lookAhead, int32_t capacity,
                                 std::optional<bool> fieldOrderSwapped, OnDecided onDecided)
    : source_(source),
      frameBytes_(StoredFrameBytes(source.Format())),
      search_(lookAhead, fieldOrderSwapped, SearchSettingsFor(source.Format(), capacity)),
      onDecided_(std::move(onDecided)) {}

void LookAheadSource::ReadOne() {
  const uint8_t* stored = source_.Next();
  if (stored == nullptr) {
    ended_ = true;
    search_.Finish();
    return;
  }
  std::vector<uint8_t> frame;
  if (!spare_.empty()) {
    // Reuses the buffer of a frame already handed out, so no new one is allocated; assign then
    // overwrites its contents.
    frame = std::move(spare_.back());
    spare_.pop_back();
  }
  frame.assign(stored, stored + frameBytes_);
  held_.push_back(std::move(frame));
  mostHeld_ = std::max(mostHeld_, static_cast<int32_t>(held_.size()));
  const StreamFormat& format = source_.Format();
  MeasurePicture(analyzer_, stored, format);
  search_.Add(analyzer_.Measures().back());
}

bool LookAheadSource::FieldOrderSwapped() {
  while (!ended_ && !search_.FieldOrderKnown()) ReadOne();
  if (search_.Measured() == 0) throw CliError("the clip has no frames");
  return search_.FieldOrderSwapped();
}

const uint8_t* LookAheadSource::Next() {
  while (!ended_ && search_.Decided() <= handedOut_) ReadOne();
  // told_ keeps the callback from firing again when Decided has not grown since the last call.
  if (search_.Decided() > told_) {
    told_ = search_.Decided();
    onDecided_(search_);
  }
  if (handedOut_ >= search_.Decided()) return nullptr;
  // The previous handed_ buffer becomes spare only now, so the pointer returned last time stays
  // valid until the next call.
  spare_.push_back(std::move(handed_));
  handed_ = std::move(held_.front());
  held_.pop_front();
  ++handedOut_;
  return handed_.data();
}

}  // namespace cli
