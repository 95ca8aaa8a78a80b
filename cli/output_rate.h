// The rate of the written clip: the input's, scaled by the frames that a save at the target
// rate keeps of every five, so that the clip keeps its length.
#pragma once

#include <cstdint>

#include "cli/stream_format.h"

namespace cli {

// In lowest terms: 30000:1001 becomes 24000:1001 at 24. The frames kept of each group are the
// save rule's own count (cadence::KeptFramesPerGroup).
Rational OutputRate(Rational input, int32_t targetRate);

}  // namespace cli
