// The built-in clip: a moving test picture shot at 24 pictures a second, put through 3:2
// pulldown to 30 frames a second in code, laid out so that the default phases undo it.
#pragma once

#include <vector>

#include "cli/stream_format.h"

namespace cli {

enum class FieldOrder { kTopFirst, kBottomFirst };

class SampleClip final : public FrameSource {
 public:
  SampleClip(int32_t frameCount, FieldOrder order);

  const StreamFormat& Format() const override { return format_; }
  // 16-bit 4:4:4 planes, as its format says.
  const uint8_t* Next() override;
  int64_t ExpectedFrames() const override { return frameCount_; }

 private:
  const uint8_t* Picture(int32_t index);

  StreamFormat format_;
  int32_t frameCount_;
  FieldOrder order_;
  int32_t next_ = 0;
  // The last two pictures drawn: every frame needs at most two, and the next frame shares one.
  std::vector<uint8_t> cache_[2];
  int32_t cached_[2] = {-2, -2};
  std::vector<uint8_t> background_;  // drawn once: only the bar, the ball and the number move
  std::vector<uint8_t> frame_;       // the frame handed out, in 6-byte pixels
  std::vector<uint8_t> planes_;      // and as planes
};

}  // namespace cli
