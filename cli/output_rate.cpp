#include "cli/output_rate.h"

#include <numeric>

#include "cadence/save_selection.h"

namespace cli {

Rational OutputRate(Rational input, int32_t targetRate) {
  const int64_t num = input.num * cadence::KeptFramesPerGroup(targetRate), den = input.den * 5;
  const int64_t g = std::gcd(num, den);
  return {num / g, den / g};
}

}  // namespace cli
