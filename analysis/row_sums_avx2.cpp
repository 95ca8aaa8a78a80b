// The one-pass sums of a row over 32 samples a step, for 64-bit x86 machines that have AVX2.
// Not on Windows: its compilers do not align the stack for the 32-byte vectors they spill.
#include "analysis/row_measures.h"

#if VELBRIN_HAVE_AVX2
#include <immintrin.h>

#include <algorithm>

#define VELBRIN_AVX2 __attribute__((target("avx2")))

namespace analysis::rows {

namespace {

using Wide = __m256i;

VELBRIN_AVX2 Wide Load(const uint8_t* s) {
  return _mm256_loadu_si256(reinterpret_cast<const Wide*>(s));
}

// As the SSE2 version: of the two saturating differences one is 0, the other how far the row
// stands out above (or below) both neighbours.
VELBRIN_AVX2 Wide StandsOut(Wide u, Wide m, Wide d) {
  const Wide above = _mm256_min_epu8(_mm256_subs_epu8(m, u), _mm256_subs_epu8(m, d));
  const Wide below = _mm256_min_epu8(_mm256_subs_epu8(u, m), _mm256_subs_epu8(d, m));
  return _mm256_or_si256(above, below);
}

VELBRIN_AVX2 Wide AddBytes(Wide sums, Wide bytes) {
  return _mm256_add_epi64(sums, _mm256_sad_epu8(bytes, _mm256_setzero_si256()));
}

VELBRIN_AVX2 uint64_t Total(Wide sums) {
  const __m128i half =
      _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
  return static_cast<uint64_t>(_mm_cvtsi128_si64(half)) +
         static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(half, half)));
}

}  // namespace

bool HaveAvx2() {
  static const bool present = __builtin_cpu_supports("avx2") != 0;
  return present;
}

VELBRIN_AVX2 RowSums SumsAvx2(RowTrio<uint8_t> current, RowTrio<uint8_t> previous, size_t n,
                              uint32_t movedLevel) {
  const Wide zero = _mm256_setzero_si256();
  const Wide one = _mm256_set1_epi8(1);
  const Wide level = _mm256_set1_epi8(static_cast<char>(std::min<uint32_t>(movedLevel, 255)));
  Wide asIs = zero;
  Wide previousMid = zero;
  Wide currentMid = zero;
  Wide change = zero;
  Wide moved = zero;
  // A 64-bit lane gains at most 255 x 8 a step: no row is long enough to carry it over.
  size_t x = 0;
  for (; x + 32 <= n; x += 32) {
    const Wide cu = Load(current.up + x);
    const Wide cm = Load(current.mid + x);
    const Wide cd = Load(current.down + x);
    const Wide pu = Load(previous.up + x);
    const Wide pm = Load(previous.mid + x);
    const Wide pd = Load(previous.down + x);
    asIs = AddBytes(asIs, StandsOut(cu, cm, cd));
    previousMid = AddBytes(previousMid, StandsOut(cu, pm, cd));
    currentMid = AddBytes(currentMid, StandsOut(pu, cm, pd));
    const Wide d = _mm256_or_si256(_mm256_subs_epu8(pm, cm), _mm256_subs_epu8(cm, pm));
    change = AddBytes(change, d);
    const Wide still = _mm256_cmpeq_epi8(_mm256_subs_epu8(d, level), zero);
    moved = AddBytes(moved, _mm256_andnot_si256(still, one));
  }
  const auto rest = [x](RowTrio<uint8_t> t) {
    return RowTrio<uint8_t>{t.up + x, t.mid + x, t.down + x};
  };
  const RowSums r = SumsSse2(rest(current), rest(previous), n - x, movedLevel);
  return {Total(asIs) + r.asIs,
          Total(previousMid) + r.previousMid,
          Total(currentMid) + r.currentMid,
          {Total(change) + r.change.sum, Total(moved) + r.change.moved}};
}

}  // namespace analysis::rows

#endif
