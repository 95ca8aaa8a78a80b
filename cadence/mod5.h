// Residues modulo 5 that stay in 0..4 whatever the sign, and frame arithmetic that cannot
// overflow: the cadence is computed for any 32-bit frame number the host may hand in.
#pragma once

#include <cstdint>

namespace cadence {

constexpr int32_t kCadenceLength = 5;

constexpr int32_t Mod5(int32_t x) {
  const int32_t r = x % kCadenceLength;
  return r < 0 ? r + kCadenceLength : r;
}

// frame + offset, wrapping at the ends of the 32-bit range instead of overflowing.
constexpr int32_t FrameAt(int32_t frame, int32_t offset) {
  return static_cast<int32_t>(static_cast<uint32_t>(frame) + static_cast<uint32_t>(offset));
}

}  // namespace cadence
