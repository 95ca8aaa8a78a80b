/*
 * Measures pairs and trios of picture rows, for 8- and 16-bit samples. The comb sum tells how far
 * each sample of a middle row stands out beyond both rows around it. The change between two rows
 * is their summed absolute difference, with a count of the samples that moved by more than a
 * level. Sums weaves a current and a previous frame three ways and takes the change between their
 * middle rows. Each measure has a plain loop and an SSE2 loop that works in whole vectors and
 * hands any shorter tail to the plain loop. Change and Sums pick a loop when called, by what the
 * processor offers.
 */
#include "analysis/row_measures.h"

#include <algorithm>

#include "simd/sse2.h"

namespace analysis::rows {

// Per sample, the lesser of the middle's two rises over its neighbours, or of its two drops below
// them; a middle between them adds nothing. For example, up 10, mid 30, down 20 gives a = 20, b =
// 10 and adds 10, while up 10, mid 15, down 20 adds 0.
template <typename Sample>
uint64_t CombPlain(const Sample* up, const Sample* mid, const Sample* down, size_t n) {
  uint64_t sum = 0;
  for (size_t x = 0; x < n; ++x) {
    const int32_t m = mid[x];
    const int32_t a = m - up[x];
    const int32_t b = m - down[x];
    // At most one term is nonzero: where min(a, b) > 0, max(a, b) is positive too, so the second
    // term is 0.
    sum += static_cast<uint32_t>(std::max(std::min(a, b), 0) + std::max(-std::max(a, b), 0));
  }
  return sum;
}

// A sample counts as moved only where its difference is strictly above movedLevel; the vector
// loops keep the same rule.
template <typename Sample>
RowChange ChangePlain(const Sample* a, const Sample* b, size_t n, uint32_t movedLevel) {
  RowChange c;
  for (size_t x = 0; x < n; ++x) {
    const uint32_t d = static_cast<uint32_t>(a[x] > b[x] ? a[x] - b[x] : b[x] - a[x]);
    c.sum += d;
    c.moved += d > movedLevel;
  }
  return c;
}

// The fields are in the order asIs (the current frame as it stands), previousMid (the previous
// frame's middle row between the current's outer rows), currentMid (the other weave), then the
// change between the two middle rows.
template <typename Sample>
RowSums SumsPlain(RowTrio<Sample> current, RowTrio<Sample> previous, size_t n,
                  uint32_t movedLevel) {
  return {CombPlain(current.up, current.mid, current.down, n),
          CombPlain(current.up, previous.mid, current.down, n),
          CombPlain(previous.up, current.mid, previous.down, n),
          ChangePlain(previous.mid, current.mid, n, movedLevel)};
}

// Instantiated here for both sample widths, since the vector loops below call them for their
// tails.
template uint64_t CombPlain(const uint8_t*, const uint8_t*, const uint8_t*, size_t);
template uint64_t CombPlain(const uint16_t*, const uint16_t*, const uint16_t*, size_t);
template RowChange ChangePlain(const uint8_t*, const uint8_t*, size_t, uint32_t);
template RowChange ChangePlain(const uint16_t*, const uint16_t*, size_t, uint32_t);
template RowSums SumsPlain(RowTrio<uint8_t>, RowTrio<uint8_t>, size_t, uint32_t);
template RowSums SumsPlain(RowTrio<uint16_t>, RowTrio<uint16_t>, size_t, uint32_t);

#if VELBRIN_HAVE_SSE2

bool HaveSse2() { return sse2::Present(); }

namespace {

// _mm_sad_epu8 leaves two 64-bit sums in the vector, and this reads only the low 32 bits of each,
// so callers must read out before either half passes 32 bits.
VELBRIN_SSE2 uint64_t Total(sse2::Vec sums) {
  return static_cast<uint64_t>(_mm_cvtsi128_si32(sums)) +
         static_cast<uint64_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
}

// Saturating differences give "how far above" in one direction and 0 in the other, so the
// smaller of the two is what the row stands out above both neighbours; the same the other
// way round gives how far below. One of the two is always 0.
VELBRIN_SSE2 sse2::Vec StandsOut(sse2::Vec u, sse2::Vec m, sse2::Vec d) {
  const sse2::Vec above = _mm_min_epu8(_mm_subs_epu8(m, u), _mm_subs_epu8(m, d));
  const sse2::Vec below = _mm_min_epu8(_mm_subs_epu8(u, m), _mm_subs_epu8(d, m));
  return _mm_or_si128(above, below);
}

VELBRIN_SSE2 sse2::Vec AbsoluteDifference(sse2::Vec a, sse2::Vec b) {
  return _mm_or_si128(_mm_subs_epu8(a, b), _mm_subs_epu8(b, a));
}

VELBRIN_SSE2 sse2::Vec AddBytes(sse2::Vec sums, sse2::Vec bytes) {
  return _mm_add_epi64(sums, _mm_sad_epu8(bytes, _mm_setzero_si128()));
}

// Clamped because a byte cannot hold more: no 8-bit difference exceeds 255, so a level of 255 or
// more counts nothing, just as in ChangePlain.
VELBRIN_SSE2 sse2::Vec MovedLevel(uint32_t movedLevel) {
  return _mm_set1_epi8(static_cast<char>(std::min<uint32_t>(movedLevel, 255)));
}

// A sample moved where its difference, less the level, leaves something: each such lane adds a
// one to the count.
VELBRIN_SSE2 sse2::Vec AddMoved(sse2::Vec moved, sse2::Vec difference, sse2::Vec level) {
  // A saturating subtraction is 0 exactly where the difference is at most the level, so the lanes
  // left with a one are those above it; these ones are then summed with the same byte-sum
  // instruction.
  const sse2::Vec still = _mm_cmpeq_epi8(_mm_subs_epu8(difference, level), _mm_setzero_si128());
  return AddBytes(moved, _mm_andnot_si128(still, _mm_set1_epi8(1)));
}

}  // namespace

VELBRIN_SSE2_ENTRY RowChange ChangeSse2(const uint8_t* a, const uint8_t* b, size_t n,
                                        uint32_t movedLevel) {
  const sse2::Vec level = MovedLevel(movedLevel);
  RowChange c;
  size_t x = 0;
  while (x + 16 <= n) {
    sse2::Vec sums = _mm_setzero_si128();
    sse2::Vec moved = _mm_setzero_si128();
    // Each step adds at most 8 × 255 = 2040 to each half, so capping a block at 4096 steps keeps a
    // half below 8.4 million, well inside the 32 bits Total reads.
    const size_t stop = std::min(n & ~size_t{15}, x + 16 * 4096);
    for (; x < stop; x += 16) {
      const sse2::Vec d = AbsoluteDifference(sse2::Load(a + x), sse2::Load(b + x));
      sums = AddBytes(sums, d);
      moved = AddMoved(moved, d, level);
    }
    c.sum += Total(sums);
    c.moved += Total(moved);
  }
  // Fewer than 16 samples are left here; the plain loop finishes them.
  const RowChange rest = ChangePlain(a + x, b + x, n - x, movedLevel);
  return {c.sum + rest.sum, c.moved + rest.moved};
}

VELBRIN_SSE2_ENTRY RowSums SumsSse2(RowTrio<uint8_t> current, RowTrio<uint8_t> previous, size_t n,
                                    uint32_t movedLevel) {
  const sse2::Vec zero = _mm_setzero_si128();
  const sse2::Vec level = MovedLevel(movedLevel);
  RowSums s;
  size_t x = 0;
  while (x + 16 <= n) {
    sse2::Vec asIs = zero;
    sse2::Vec previousMid = zero;
    sse2::Vec currentMid = zero;
    sse2::Vec change = zero;
    sse2::Vec moved = zero;
    // The same cap as in ChangeSse2, for the same reason.
    const size_t stop = std::min(n & ~size_t{15}, x + 16 * 4096);
    for (; x < stop; x += 16) {
      const sse2::Vec cu = sse2::Load(current.up + x);
      const sse2::Vec cm = sse2::Load(current.mid + x);
      const sse2::Vec cd = sse2::Load(current.down + x);
      const sse2::Vec pu = sse2::Load(previous.up + x);
      const sse2::Vec pm = sse2::Load(previous.mid + x);
      const sse2::Vec pd = sse2::Load(previous.down + x);
      // The three weaves in the order of RowSums: the current frame, the previous middle row
      // between the current's outer rows, and the current middle row between the previous frame's
      // outer rows.
      asIs = AddBytes(asIs, StandsOut(cu, cm, cd));
      previousMid = AddBytes(previousMid, StandsOut(cu, pm, cd));
      currentMid = AddBytes(currentMid, StandsOut(pu, cm, pd));
      const sse2::Vec d = AbsoluteDifference(pm, cm);
      change = AddBytes(change, d);
      moved = AddMoved(moved, d, level);
    }
    s.asIs += Total(asIs);
    s.previousMid += Total(previousMid);
    s.currentMid += Total(currentMid);
    s.change.sum += Total(change);
    s.change.moved += Total(moved);
  }
  // Moves each row pointer past the samples the vector loop has already summed.
  const auto rest = [x](RowTrio<uint8_t> t) {
    return RowTrio<uint8_t>{t.up + x, t.mid + x, t.down + x};
  };
  const RowSums r = SumsPlain(rest(current), rest(previous), n - x, movedLevel);
  return {s.asIs + r.asIs,
          s.previousMid + r.previousMid,
          s.currentMid + r.currentMid,
          {s.change.sum + r.change.sum, s.change.moved + r.change.moved}};
}

namespace {

// Words: SSE2 has no unsigned 16-bit minimum, but a - (a -sat b) is one. The eight 16-bit
// results widen to 32-bit lanes, of which each takes at most 2 x 65535 a step and is read
// out well before it could carry.
VELBRIN_SSE2 sse2::Vec MinU16(sse2::Vec a, sse2::Vec b) {
  // Where a >= b, a - (a - b) is b; otherwise the subtraction saturates to 0 and gives a. For
  // example, a = 5, b = 9 gives 5 - 0 = 5.
  return _mm_sub_epi16(a, _mm_subs_epu16(a, b));
}

// Each 32-bit lane takes two widened words a step, at most 2 × 65535 = 131070.
VELBRIN_SSE2 sse2::Vec AddWords(sse2::Vec sums, sse2::Vec words) {
  const sse2::Vec zero = _mm_setzero_si128();
  return _mm_add_epi32(
      sums, _mm_add_epi32(_mm_unpacklo_epi16(words, zero), _mm_unpackhi_epi16(words, zero)));
}

// Pairs the four 32-bit lanes into two 64-bit halves for Total. With the 8192-step cap a lane
// stays below about 1.07 billion, so each half stays below 32 bits.
VELBRIN_SSE2 uint64_t TotalOfLanes(sse2::Vec sums) {
  const sse2::Vec zero = _mm_setzero_si128();
  return Total(_mm_add_epi64(_mm_unpacklo_epi32(sums, zero), _mm_unpackhi_epi32(sums, zero)));
}

}  // namespace

VELBRIN_SSE2_ENTRY uint64_t CombSse2(const uint16_t* up, const uint16_t* mid, const uint16_t* down,
                                     size_t n) {
  uint64_t sum = 0;
  size_t x = 0;
  while (x + 8 <= n) {
    sse2::Vec sums = _mm_setzero_si128();
    // 8192 steps × 131070 keeps every 32-bit lane below about 1.07 billion.
    const size_t stop = std::min(n & ~size_t{7}, x + 8 * 8192);
    for (; x < stop; x += 8) {
      // Load takes a byte pointer; eight 16-bit samples fill its 16 bytes.
      const sse2::Vec m = sse2::Load(reinterpret_cast<const uint8_t*>(mid + x));
      const sse2::Vec u = sse2::Load(reinterpret_cast<const uint8_t*>(up + x));
      const sse2::Vec d = sse2::Load(reinterpret_cast<const uint8_t*>(down + x));
      const sse2::Vec above = MinU16(_mm_subs_epu16(m, u), _mm_subs_epu16(m, d));
      const sse2::Vec below = MinU16(_mm_subs_epu16(u, m), _mm_subs_epu16(d, m));
      sums = AddWords(sums, _mm_or_si128(above, below));
    }
    sum += TotalOfLanes(sums);
  }
  return sum + CombPlain(up + x, mid + x, down + x, n - x);
}

VELBRIN_SSE2_ENTRY RowChange ChangeSse2(const uint16_t* a, const uint16_t* b, size_t n,
                                        uint32_t movedLevel) {
  const sse2::Vec zero = _mm_setzero_si128();
  const sse2::Vec one = _mm_set1_epi16(1);
  // Clamped to the greatest 16-bit value, which no 16-bit difference can exceed, so a higher level
  // counts nothing, as in ChangePlain.
  const sse2::Vec level = _mm_set1_epi16(
      static_cast<short>(static_cast<uint16_t>(std::min<uint32_t>(movedLevel, 65535))));
  RowChange c;
  size_t x = 0;
  while (x + 8 <= n) {
    sse2::Vec sums = zero;
    sse2::Vec moved = zero;
    const size_t stop = std::min(n & ~size_t{7}, x + 8 * 8192);
    for (; x < stop; x += 8) {
      const sse2::Vec va = sse2::Load(reinterpret_cast<const uint8_t*>(a + x));
      const sse2::Vec vb = sse2::Load(reinterpret_cast<const uint8_t*>(b + x));
      const sse2::Vec d = _mm_or_si128(_mm_subs_epu16(va, vb), _mm_subs_epu16(vb, va));
      sums = AddWords(sums, d);
      // As for bytes: a saturated difference less the level is 0 exactly where the sample did not
      // move beyond it.
      const sse2::Vec still = _mm_cmpeq_epi16(_mm_subs_epu16(d, level), zero);
      moved = AddWords(moved, _mm_andnot_si128(still, one));
    }
    c.sum += TotalOfLanes(sums);
    c.moved += TotalOfLanes(moved);
  }
  const RowChange rest = ChangePlain(a + x, b + x, n - x, movedLevel);
  return {c.sum + rest.sum, c.moved + rest.moved};
}

// Words gain little from one pass: each sum in turn.
RowSums SumsSse2(RowTrio<uint16_t> current, RowTrio<uint16_t> previous, size_t n,
                 uint32_t movedLevel) {
  // Four separate passes over the rows, in the field order of RowSums.
  return {CombSse2(current.up, current.mid, current.down, n),
          CombSse2(current.up, previous.mid, current.down, n),
          CombSse2(previous.up, current.mid, previous.down, n),
          ChangeSse2(previous.mid, current.mid, n, movedLevel)};
}

// Takes the vector loop only where the processor has SSE2; both loops give the same sum and count.
RowChange Change(const uint8_t* a, const uint8_t* b, size_t n, uint32_t movedLevel) {
  return HaveSse2() ? ChangeSse2(a, b, n, movedLevel) : ChangePlain(a, b, n, movedLevel);
}

RowChange Change(const uint16_t* a, const uint16_t* b, size_t n, uint32_t movedLevel) {
  return HaveSse2() ? ChangeSse2(a, b, n, movedLevel) : ChangePlain(a, b, n, movedLevel);
}

// An AVX2 loop comes first where the build has it and the processor offers it; then SSE2, then the
// plain loop.
RowSums Sums(RowTrio<uint8_t> current, RowTrio<uint8_t> previous, size_t n, uint32_t movedLevel) {
#if VELBRIN_HAVE_AVX2
  if (HaveAvx2()) return SumsAvx2(current, previous, n, movedLevel);
#endif
  return HaveSse2() ? SumsSse2(current, previous, n, movedLevel)
                    : SumsPlain(current, previous, n, movedLevel);
}

RowSums Sums(RowTrio<uint16_t> current, RowTrio<uint16_t> previous, size_t n, uint32_t movedLevel) {
  return HaveSse2() ? SumsSse2(current, previous, n, movedLevel)
                    : SumsPlain(current, previous, n, movedLevel);
}

#else

// Without SSE2 in the build, every vector name falls back to the plain loops, so callers link and
// get the same results either way.
bool HaveSse2() { return false; }
RowChange ChangeSse2(const uint8_t* a, const uint8_t* b, size_t n, uint32_t movedLevel) {
  return ChangePlain(a, b, n, movedLevel);
}
uint64_t CombSse2(const uint16_t* up, const uint16_t* mid, const uint16_t* down, size_t n) {
  return CombPlain(up, mid, down, n);
}
RowChange ChangeSse2(const uint16_t* a, const uint16_t* b, size_t n, uint32_t movedLevel) {
  return ChangePlain(a, b, n, movedLevel);
}
RowChange Change(const uint8_t* a, const uint8_t* b, size_t n, uint32_t movedLevel) {
  return ChangePlain(a, b, n, movedLevel);
}
RowChange Change(const uint16_t* a, const uint16_t* b, size_t n, uint32_t movedLevel) {
  return ChangePlain(a, b, n, movedLevel);
}
RowSums SumsSse2(RowTrio<uint8_t> current, RowTrio<uint8_t> previous, size_t n,
                 uint32_t movedLevel) {
  return SumsPlain(current, previous, n, movedLevel);
}
RowSums SumsSse2(RowTrio<uint16_t> current, RowTrio<uint16_t> previous, size_t n,
                 uint32_t movedLevel) {
  return SumsPlain(current, previous, n, movedLevel);
}
RowSums Sums(RowTrio<uint8_t> current, RowTrio<uint8_t> previous, size_t n, uint32_t movedLevel) {
  return SumsPlain(current, previous, n, movedLevel);
}
RowSums Sums(RowTrio<uint16_t> current, RowTrio<uint16_t> previous, size_t n, uint32_t movedLevel) {
  return SumsPlain(current, previous, n, movedLevel);
}

#endif

}  // namespace analysis::rows
