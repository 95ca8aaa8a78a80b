/*
 * Turns a target rate as typed into a whole rate from 6 to 30, and derives the rate of the written
 * clip from it. ParseRate reads digits, a decimal or a fraction into a Rational without floating
 * point. ParseTargetRate rounds that rational and accepts it only within 0.2% of the whole rate.
 * OutputRate scales the input rate by the frames kept of each group of five. Each Remark function
 * returns one note line, or an empty string when there is nothing to note.
 */
#include "cli/output_rate.h"

#include <numeric>

#include "cadence/save_selection.h"
#include "cli/cli_error.h"

namespace cli {
namespace {

constexpr int32_t kSourceRate = 30;
constexpr int32_t kFewestWritingRate = 6;  // the lowest at which a save keeps a frame of five

const char kServedRates[] =
    "the plug-in saves at 24 or 12, the film's rates (24000/1001 and 23.976 say 24 too), or at "
    "a whole rate from 6 to 30 by a fixed pattern";

// Digits alone, at most nine of them, so that the products below stay within 64 bits.
bool ParseDigits(const std::string& text, int64_t* value) {
  // No sign, space or exponent is accepted. After a false return *value may hold part of a number,
  // and callers then discard it.
  if (text.empty() || text.size() > 9) return false;
  *value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    *value = *value * 10 + (c - '0');
  }
  return true;
}

// "24", "23.976" or "24000/1001" as a fraction; false for anything else.
bool ParseRate(const std::string& text, Rational* rate) {
  // A slash takes precedence over a point: "23.976/1" fails, since "23.976" is not all digits.
  const size_t slash = text.find('/'), point = text.find('.');
  if (slash != std::string::npos) {
    return ParseDigits(text.substr(0, slash), &rate->num) &&
           ParseDigits(text.substr(slash + 1), &rate->den) && rate->den != 0;
  }
  if (point != std::string::npos) {
    const std::string fraction = text.substr(point + 1);
    // The point is dropped and the digits after it fix the power of ten: "23.976" becomes
    // 23976/1000, ".5" becomes 5/10, and "24." is refused because its fraction is empty.
    if (!ParseDigits(text.substr(0, point) + fraction, &rate->num)) return false;
    rate->den = 1;
    for (size_t i = 0; i < fraction.size(); ++i) rate->den *= 10;
    return !fraction.empty();
  }
  rate->den = 1;
  return ParseDigits(text, &rate->num);
}

}  // namespace

int32_t ParseTargetRate(const std::string& text) {
  Rational rate;
  if (!ParseRate(text, &rate))
    throw CliError("bad target rate " + Quoted(text) + ": " + kServedRates);
  // The nearest whole rate, taken where the rate is within 0.2% of it: the 1000:1001 of the
  // NTSC rates, written as a fraction or rounded to three decimals, is 0.1%.
  const int64_t whole = (2 * rate.num + rate.den) / (2 * rate.den);
  const int64_t off =
      rate.num > whole * rate.den ? rate.num - whole * rate.den : whole * rate.den - rate.num;
  // Accepted when off / (whole * den) is at most 1/500. 23.976 is off by 24/1000, and 24 * 500 =
  // 12000 is within 24 * 1000, so it passes. 23.9 is off by 1/10, and 500 exceeds 24 * 10, so it
  // is refused. Any rate below 0.5 rounds to 0.
  if (whole == 0 || off * 500 > whole * rate.den)
    throw CliError("target rate " + Quoted(text) + " is no whole rate: " + kServedRates);
  if (whole < kFewestWritingRate)
    throw CliError("target rate " + Quoted(text) + " writes no frame: " + kServedRates);
  if (whole > kSourceRate) {
    throw CliError("target rate " + Quoted(text) +
                   " is above the source's 30 and adds no frame: " + kServedRates);
  }
  return static_cast<int32_t>(whole);
}

Rational OutputRate(Rational input, int32_t targetRate) {
  // Scaled by kept/5 and reduced: 30/1 at a rate that keeps 4 of 5 gives 120/5, and the gcd of 5
  // brings it to 24/1.
  const int64_t num = input.num * cadence::KeptFramesPerGroup(targetRate), den = input.den * 5;
  const int64_t g = std::gcd(num, den);
  return {num / g, den / g};
}

std::string FixedPatternRemark(int32_t targetRate) {
  const int32_t kept = cadence::KeptFramesPerGroup(targetRate);
  // Nothing to note when the target follows the cadence or when all five frames of a group are
  // kept.
  if (cadence::FollowsCadence(targetRate) || kept == 5) return {};
  return "velbrin-cli: note: target rate " + std::to_string(targetRate) + " keeps " +
         std::to_string(kept) +
         " of every 5 frames by their place in the group, a fixed pattern that does not follow "
         "the film's cadence (24 or 12 does)";
}

std::string SourceRateRemark(Rational sourceRate) {
  // Cross-multiplying compares the rates without reducing them, so 60/2 counts as 30 and
  // 60000/2002 as 30000/1001.
  if (sourceRate.num == kSourceRate * sourceRate.den ||
      sourceRate.num * 1001 == 30000 * sourceRate.den)
    return {};
  return "velbrin-cli: note: the source runs at " + std::to_string(sourceRate.num) + ":" +
         std::to_string(sourceRate.den) +
         " fps, not the 30 or 30000:1001 that 3:2 pulldown makes of film; the target rate counts "
         "against 30 as in the editor";
}

}  // namespace cli
