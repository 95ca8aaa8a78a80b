// The rate of the written clip: the input's, scaled by the frames that a save at the target
// rate keeps of every five, so that the clip keeps its length.
#pragma once

#include <cstdint>

#include "cli/stream_format.h"

namespace cli {

// Frames of each group of five that a save at `targetRate` writes: the plug-in keeps four
// at 24 and two at 12, and follows (r * rate) / 30 at every other rate.
int64_t KeptPerGroup(int32_t targetRate);

// In lowest terms: 30000:1001 becomes 24000:1001 at 24.
Rational OutputRate(Rational input, int32_t targetRate);

}  // namespace cli
