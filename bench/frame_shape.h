// The work, picture shapes and frame rings that both benchmarks time, natively and in the DLL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "cadence/frame_image.h"

namespace bench {

// Ring cases must exceed the last-level cache the machine reports (480 MiB).
constexpr size_t kMemoryRingBytes = size_t{640} << 20;

// What a frame is built by: a weave in either field order, or a copy of the current frame.
enum class Work { kWeave, kWeaveSwapped, kPassThrough };

inline const char* WorkName(Work work) {
  switch (work) {
    case Work::kWeave:
      return "weave";
    case Work::kWeaveSwapped:
      return "weave-swapped";
    case Work::kPassThrough:
      return "pass-through";
  }
  return "";
}

// Where the frames live. kMemory: sources and outputs each a ring larger than the cache, so
// every frame comes from memory and goes to memory. kSources: sources from such a ring, one
// output that stays cached, as for a host that reuses its output picture. kCached: one source
// frame and one output, used over and over.
enum class Ring { kMemory, kSources, kCached };

inline const char* RingName(Ring ring) {
  switch (ring) {
    case Ring::kMemory:
      return "memory";
    case Ring::kSources:
      return "sources";
    case Ring::kCached:
      return "cached";
  }
  return "";
}

struct Shape {
  int32_t width;
  int32_t height;
  int32_t pitch;
  Ring ring;

  size_t FrameBytes() const {
    return static_cast<size_t>(pitch) * static_cast<size_t>(height) * cadence::kBytesPerPixel;
  }
  size_t PictureBytes() const {
    return static_cast<size_t>(width) * static_cast<size_t>(height) * cadence::kBytesPerPixel;
  }
  size_t SourceFrames() const {
    return ring == Ring::kCached ? 1 : (kMemoryRingBytes + FrameBytes() - 1) / FrameBytes();
  }
  size_t OutputFrames() const { return ring == Ring::kMemory ? SourceFrames() : 1; }
  std::string Key() const {
    return std::to_string(width) + "x" + std::to_string(height) +
           "/pitch:" + std::to_string(pitch) + "/ring:" + RingName(ring);
  }
  bool operator<(const Shape& o) const { return Key() < o.Key(); }
};

}  // namespace bench
