// The rates of a run: the target rate as a user writes it, and the rate of the written clip,
// the input's scaled by the frames that a save at the target rate keeps of every five, so that
// the clip keeps its length.
#pragma once

#include <cstdint>
#include <string>

#include "cli/stream_format.h"

namespace cli {

// The plug-in's target rate, a whole number of frames a second against a source of 30, for a
// rate as written: "24", "23.976" and "24000/1001" are all 24, the film's rate against a source
// of 30 or 30000/1001 frames a second. Throws CliError, naming the rates the plug-in serves,
// for any other fraction, for a rate at which a save writes no frame and for one above the
// source's, which adds none.
int32_t ParseTargetRate(const std::string& text);

// In lowest terms: 30000:1001 becomes 24000:1001 at 24. The frames kept of each group are the
// save rule's own count (cadence::KeptFramesPerGroup).
Rational OutputRate(Rational input, int32_t targetRate);

// One line for a target rate that leaves frames out by a fixed pattern, not by the film's
// cadence; empty at the film's rates and where every frame is kept.
std::string FixedPatternRemark(int32_t targetRate);

// One line for a source whose rate is not the 30 or 30000/1001 frames a second that 3:2
// pulldown makes; empty for those.
std::string SourceRateRemark(Rational sourceRate);

}  // namespace cli
