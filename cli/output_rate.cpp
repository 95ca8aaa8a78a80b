#include "cli/output_rate.h"

#include <numeric>

namespace cli {

int64_t KeptPerGroup(int32_t targetRate) {
  if (targetRate == 24) return 4;
  if (targetRate == 12) return 2;
  int64_t kept = 0;
  for (int64_t r = 0; r < 5; ++r) kept += (r * targetRate) / 30 != ((r + 1) * targetRate) / 30;
  return kept;
}

Rational OutputRate(Rational input, int32_t targetRate) {
  const int64_t num = input.num * KeptPerGroup(targetRate), den = input.den * 5;
  const int64_t g = std::gcd(num, den);
  return {num / g, den / g};
}

}  // namespace cli
