// Pictures as the host lays them out: rows of opaque 6-byte pixels.
#pragma once

#include <cstddef>
#include <cstdint>

namespace cadence {

constexpr int32_t kBytesPerPixel = 6;

struct FrameImage {
  uint8_t* base;   // first byte of row 0
  int32_t width;   // pixels of each row that belong to the picture
  int32_t height;  // rows
  int32_t pitch;   // pixels from the start of one row to the start of the next
};

// Source pictures of the frames around the one being built. The picture for offset -1
// stays valid while the one for offset 0 is fetched and until the frame is built.
class SourceFrameProvider {
 public:
  // Base of the source picture of frame + offset (offset -1 or 0); it shares the output's
  // width, height and pitch.
  virtual const uint8_t* PictureAt(int32_t frame, int32_t offset) = 0;

 protected:
  ~SourceFrameProvider() = default;
};

}  // namespace cadence
