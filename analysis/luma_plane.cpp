#include "analysis/luma_plane.h"

#include "simd/sse2.h"

namespace analysis {
namespace {

void ExtractRowPlain(const uint8_t* in, size_t n, uint8_t* out) {
  for (size_t x = 0; x < n; ++x) out[x] = in[x * 6 + 1];
}

#if VELBRIN_HAVE_SSE2
// Sixteen pixels at a time: of three vectors of eight 16-bit words, each holds the Y words of
// some of eight pixels, so masks and an OR gather all eight without a shuffle. Their top bytes
// come out in the order 0 3 6 1 4 7 2 5 within each eight, which no measure notices: every
// sum runs down a column or over a whole row, and every row of every frame has its columns in
// the same order.
// A function of its own, not a lambda: a lambda does not take the SSE2 target of the function
// around it, which the 32-bit build needs.
VELBRIN_SSE2 inline sse2::Vec EightTopBytes(const uint8_t* p) {
  const sse2::Vec first = _mm_setr_epi16(-1, 0, 0, -1, 0, 0, -1, 0);
  const sse2::Vec second = _mm_setr_epi16(0, -1, 0, 0, -1, 0, 0, -1);
  const sse2::Vec third = _mm_setr_epi16(0, 0, -1, 0, 0, -1, 0, 0);
  const sse2::Vec y = _mm_or_si128(
      _mm_or_si128(_mm_and_si128(sse2::Load(p), first), _mm_and_si128(sse2::Load(p + 16), second)),
      _mm_and_si128(sse2::Load(p + 32), third));
  return _mm_srli_epi16(y, 8);
}

VELBRIN_SSE2_ENTRY void ExtractRowSse2(const uint8_t* in, size_t n, uint8_t* out) {
  size_t x = 0;
  for (; x + 16 <= n; x += 16) {
    const uint8_t* p = in + x * 6;
    sse2::Store(out + x, _mm_packus_epi16(EightTopBytes(p), EightTopBytes(p + 48)));
  }
  ExtractRowPlain(in + x * 6, n - x, out + x);
}
#endif

}  // namespace

void ExtractLuma(const uint8_t* pixels, int32_t width, int32_t height, int32_t pitch,
                 LumaPlane& plane) {
  plane.width = width > 0 && height > 0 ? width : 0;
  plane.height = width > 0 && height > 0 ? height : 0;
  const size_t w = static_cast<size_t>(plane.width);
  plane.samples.resize(w * static_cast<size_t>(plane.height));
#if VELBRIN_HAVE_SSE2
  const auto extract = sse2::Present() ? ExtractRowSse2 : ExtractRowPlain;
#else
  const auto extract = ExtractRowPlain;
#endif
  for (int32_t r = 0; r < plane.height; ++r)
    extract(pixels + static_cast<size_t>(r) * static_cast<size_t>(pitch) * 6, w,
            plane.samples.data() + static_cast<size_t>(r) * w);
}

}  // namespace analysis
