#include "cli/plane_packing.h"

#include <cstring>

#include "simd/sse2.h"

namespace cli {
namespace {

// A picture moves through here twice per frame, so the plain loop below is what the program
// runs at whenever vectors are not to hand. Samples are moved as 16-bit words, never
// byte by byte.
void PackScalar(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, size_t count,
                uint8_t* pixels) {
  for (size_t i = 0; i < count; ++i) {
    uint16_t s[3];
    std::memcpy(&s[0], y + 2 * i, 2);
    std::memcpy(&s[1], cb + 2 * i, 2);
    std::memcpy(&s[2], cr + 2 * i, 2);
    std::memcpy(pixels + 6 * i, s, 6);
  }
}

void UnpackScalar(const uint8_t* pixels, size_t count, uint8_t* y, uint8_t* cb, uint8_t* cr) {
  for (size_t i = 0; i < count; ++i) {
    uint16_t s[3];
    std::memcpy(s, pixels + 6 * i, 6);
    std::memcpy(y + 2 * i, &s[0], 2);
    std::memcpy(cb + 2 * i, &s[1], 2);
    std::memcpy(cr + 2 * i, &s[2], 2);
  }
}

// Rows of 8-bit samples: v becomes v << 8, which keeps black, white and neutral chroma where
// the 16-bit samples of the same picture have them, and the top byte gives v back. With
// `half`, each chroma sample serves two pixels in turn.
void PackRow8Scalar(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, size_t count, bool half,
                    uint8_t* pixels) {
  for (size_t i = 0; i < count; ++i) {
    const size_t c = half ? i / 2 : i;
    const uint16_t s[3] = {static_cast<uint16_t>(y[i] << 8), static_cast<uint16_t>(cb[c] << 8),
                           static_cast<uint16_t>(cr[c] << 8)};
    std::memcpy(pixels + 6 * i, s, 6);
  }
}

// With `half`, chroma comes from the first pixel of each pair: the one it was given to first.
void UnpackRow8Scalar(const uint8_t* pixels, size_t count, bool half, uint8_t* y, uint8_t* cb,
                      uint8_t* cr) {
  for (size_t i = 0; i < count; ++i) y[i] = pixels[6 * i + 1];
  if (cb == nullptr) return;
  const size_t step = half ? 2 : 1;
  for (size_t i = 0, c = 0; i < count; i += step, ++c) {
    cb[c] = pixels[6 * i + 3];
    cr[c] = pixels[6 * i + 5];
  }
}

#if VELBRIN_HAVE_SSE2
using sse2::Load;
using sse2::Store;
using sse2::Vec;

// Two pixels held as 8 bytes each, the last two zero, closed up into 12 bytes and 4 zeros.
VELBRIN_SSE2 inline Vec CloseUp(Vec two) {
  return _mm_or_si128(_mm_move_epi64(two), _mm_slli_si128(_mm_srli_si128(two, 8), 6));
}

// 12 bytes of two pixels spread out to 8 bytes each, the last two of each zero.
VELBRIN_SSE2 inline Vec SpreadOut(Vec twelve, Vec keep) {
  return _mm_and_si128(_mm_unpacklo_epi64(twelve, _mm_srli_si128(twelve, 6)), keep);
}

// Eight pixels of 16-bit words, one vector of each sample, stored as 48 bytes of pixels.
VELBRIN_SSE2 inline void StoreEight(uint8_t* d, Vec ys, Vec cbs, Vec crs) {
  const Vec zero = _mm_setzero_si128();
  const Vec yCbLow = _mm_unpacklo_epi16(ys, cbs);
  const Vec yCbHigh = _mm_unpackhi_epi16(ys, cbs);
  const Vec crLow = _mm_unpacklo_epi16(crs, zero);
  const Vec crHigh = _mm_unpackhi_epi16(crs, zero);
  const Vec p01 = CloseUp(_mm_unpacklo_epi32(yCbLow, crLow));
  const Vec p23 = CloseUp(_mm_unpackhi_epi32(yCbLow, crLow));
  const Vec p45 = CloseUp(_mm_unpacklo_epi32(yCbHigh, crHigh));
  const Vec p67 = CloseUp(_mm_unpackhi_epi32(yCbHigh, crHigh));
  Store(d, _mm_or_si128(p01, _mm_slli_si128(p23, 12)));
  Store(d + 16, _mm_or_si128(_mm_srli_si128(p23, 4), _mm_slli_si128(p45, 8)));
  Store(d + 32, _mm_or_si128(_mm_srli_si128(p45, 8), _mm_slli_si128(p67, 4)));
}

// 48 bytes of eight pixels split into one vector of 16-bit words for each sample.
VELBRIN_SSE2 inline void SplitEight(const uint8_t* s, Vec* ys, Vec* cbs, Vec* crs) {
  // Bytes 0-5 and 8-13: one pixel in each half.
  const Vec keep = _mm_set_epi32(0xFFFF, -1, 0xFFFF, -1);
  const Vec a = Load(s);
  const Vec b = Load(s + 16);
  const Vec c = Load(s + 32);
  // Each word group Y, Cb, Cr, 0 for one pixel.
  const Vec p01 = SpreadOut(a, keep);
  const Vec p23 = SpreadOut(_mm_or_si128(_mm_srli_si128(a, 12), _mm_slli_si128(b, 4)), keep);
  const Vec p45 = SpreadOut(_mm_or_si128(_mm_srli_si128(b, 8), _mm_slli_si128(c, 8)), keep);
  const Vec p67 = SpreadOut(_mm_srli_si128(c, 4), keep);
  // A transpose of words: Y0 Y2 Cb0 Cb2 Cr0 Cr2 0 0 and so on, then the planes.
  const Vec e = _mm_unpacklo_epi16(p01, p23);
  const Vec f = _mm_unpackhi_epi16(p01, p23);
  const Vec g = _mm_unpacklo_epi16(p45, p67);
  const Vec h = _mm_unpackhi_epi16(p45, p67);
  const Vec yCb0123 = _mm_unpacklo_epi16(e, f);
  const Vec cr0123 = _mm_unpackhi_epi16(e, f);
  const Vec yCb4567 = _mm_unpacklo_epi16(g, h);
  const Vec cr4567 = _mm_unpackhi_epi16(g, h);
  *ys = _mm_unpacklo_epi64(yCb0123, yCb4567);
  *cbs = _mm_unpackhi_epi64(yCb0123, yCb4567);
  *crs = _mm_unpacklo_epi64(cr0123, cr4567);
}

// Eight pixels at a time: 16 bytes from each plane make 48 bytes of pixels, three stores.
VELBRIN_SSE2_ENTRY void PackEight(const uint8_t* y, const uint8_t* cb, const uint8_t* cr,
                                  size_t count, uint8_t* pixels) {
  const size_t whole = count - count % 8;
  for (size_t i = 0; i < whole; i += 8)
    StoreEight(pixels + 6 * i, Load(y + 2 * i), Load(cb + 2 * i), Load(cr + 2 * i));
  PackScalar(y + 2 * whole, cb + 2 * whole, cr + 2 * whole, count - whole, pixels + 6 * whole);
}

VELBRIN_SSE2_ENTRY void UnpackEight(const uint8_t* pixels, size_t count, uint8_t* y, uint8_t* cb,
                                    uint8_t* cr) {
  const size_t whole = count - count % 8;
  for (size_t i = 0; i < whole; i += 8) {
    Vec ys, cbs, crs;
    SplitEight(pixels + 6 * i, &ys, &cbs, &crs);
    Store(y + 2 * i, ys);
    Store(cb + 2 * i, cbs);
    Store(cr + 2 * i, crs);
  }
  UnpackScalar(pixels + 6 * whole, count - whole, y + 2 * whole, cb + 2 * whole, cr + 2 * whole);
}

// Sixteen pixels at a time: bytes widen to words by interleaving with zeros below them, and
// half-width chroma doubles each word.
VELBRIN_SSE2_ENTRY void PackRow8Sixteen(const uint8_t* y, const uint8_t* cb, const uint8_t* cr,
                                        size_t count, bool half, uint8_t* pixels) {
  const Vec zero = _mm_setzero_si128();
  const size_t whole = count - count % 16;
  for (size_t i = 0; i < whole; i += 16) {
    const Vec ys = Load(y + i);
    Vec cbLow, cbHigh, crLow, crHigh;
    if (half) {
      const Vec cbs =
          _mm_unpacklo_epi8(zero, _mm_loadl_epi64(reinterpret_cast<const Vec*>(cb + i / 2)));
      const Vec crs =
          _mm_unpacklo_epi8(zero, _mm_loadl_epi64(reinterpret_cast<const Vec*>(cr + i / 2)));
      cbLow = _mm_unpacklo_epi16(cbs, cbs);
      cbHigh = _mm_unpackhi_epi16(cbs, cbs);
      crLow = _mm_unpacklo_epi16(crs, crs);
      crHigh = _mm_unpackhi_epi16(crs, crs);
    } else {
      const Vec cbs = Load(cb + i);
      const Vec crs = Load(cr + i);
      cbLow = _mm_unpacklo_epi8(zero, cbs);
      cbHigh = _mm_unpackhi_epi8(zero, cbs);
      crLow = _mm_unpacklo_epi8(zero, crs);
      crHigh = _mm_unpackhi_epi8(zero, crs);
    }
    StoreEight(pixels + 6 * i, _mm_unpacklo_epi8(zero, ys), cbLow, crLow);
    StoreEight(pixels + 6 * i + 48, _mm_unpackhi_epi8(zero, ys), cbHigh, crHigh);
  }
  const size_t c = half ? whole / 2 : whole;
  PackRow8Scalar(y + whole, cb + c, cr + c, count - whole, half, pixels + 6 * whole);
}

// The top bytes of sixteen words.
VELBRIN_SSE2 inline Vec TopBytes(Vec a, Vec b) {
  return _mm_packus_epi16(_mm_srli_epi16(a, 8), _mm_srli_epi16(b, 8));
}

// The top bytes of the eight even words of two vectors, in the low half.
VELBRIN_SSE2 inline Vec EvenTopBytes(Vec a, Vec b) {
  const Vec lowByte = _mm_set1_epi32(0xFF);
  const Vec words = _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(a, 8), lowByte),
                                    _mm_and_si128(_mm_srli_epi32(b, 8), lowByte));
  return _mm_packus_epi16(words, words);
}

// The top byte of each word, sixteen pixels at a time; half-width chroma keeps the even words.
VELBRIN_SSE2_ENTRY void UnpackRow8Sixteen(const uint8_t* pixels, size_t count, bool half,
                                          uint8_t* y, uint8_t* cb, uint8_t* cr) {
  const size_t whole = count - count % 16;
  for (size_t i = 0; i < whole; i += 16) {
    Vec y0, cb0, cr0, y1, cb1, cr1;
    SplitEight(pixels + 6 * i, &y0, &cb0, &cr0);
    SplitEight(pixels + 6 * i + 48, &y1, &cb1, &cr1);
    Store(y + i, TopBytes(y0, y1));
    if (cb == nullptr) continue;
    if (half) {
      _mm_storel_epi64(reinterpret_cast<Vec*>(cb + i / 2), EvenTopBytes(cb0, cb1));
      _mm_storel_epi64(reinterpret_cast<Vec*>(cr + i / 2), EvenTopBytes(cr0, cr1));
    } else {
      Store(cb + i, TopBytes(cb0, cb1));
      Store(cr + i, TopBytes(cr0, cr1));
    }
  }
  const size_t c = half ? whole / 2 : whole;
  UnpackRow8Scalar(pixels + 6 * whole, count - whole, half, y + whole,
                   cb == nullptr ? nullptr : cb + c, cb == nullptr ? nullptr : cr + c);
}

#endif  // VELBRIN_HAVE_SSE2

}  // namespace

namespace packing {

void PackPortable(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, size_t count,
                  uint8_t* pixels) {
  PackScalar(y, cb, cr, count, pixels);
}

void UnpackPortable(const uint8_t* pixels, size_t count, uint8_t* y, uint8_t* cb, uint8_t* cr) {
  UnpackScalar(pixels, count, y, cb, cr);
}

bool HaveSse2() {
#if VELBRIN_HAVE_SSE2
  return sse2::Present();
#else
  return false;
#endif
}

// Only called where HaveSse2 is true. A build without SSE2 takes the plain loop in their place.
void PackSse2(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, size_t count,
              uint8_t* pixels) {
#if VELBRIN_HAVE_SSE2
  PackEight(y, cb, cr, count, pixels);
#else
  PackScalar(y, cb, cr, count, pixels);
#endif
}

void UnpackSse2(const uint8_t* pixels, size_t count, uint8_t* y, uint8_t* cb, uint8_t* cr) {
#if VELBRIN_HAVE_SSE2
  UnpackEight(pixels, count, y, cb, cr);
#else
  UnpackScalar(pixels, count, y, cb, cr);
#endif
}

void PackRow8Portable(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, size_t count,
                      bool halfChroma, uint8_t* pixels) {
  PackRow8Scalar(y, cb, cr, count, halfChroma, pixels);
}

void UnpackRow8Portable(const uint8_t* pixels, size_t count, bool halfChroma, uint8_t* y,
                        uint8_t* cb, uint8_t* cr) {
  UnpackRow8Scalar(pixels, count, halfChroma, y, cb, cr);
}

void PackRow8Sse2(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, size_t count,
                  bool halfChroma, uint8_t* pixels) {
#if VELBRIN_HAVE_SSE2
  PackRow8Sixteen(y, cb, cr, count, halfChroma, pixels);
#else
  PackRow8Scalar(y, cb, cr, count, halfChroma, pixels);
#endif
}

void UnpackRow8Sse2(const uint8_t* pixels, size_t count, bool halfChroma, uint8_t* y, uint8_t* cb,
                    uint8_t* cr) {
#if VELBRIN_HAVE_SSE2
  UnpackRow8Sixteen(pixels, count, halfChroma, y, cb, cr);
#else
  UnpackRow8Scalar(pixels, count, halfChroma, y, cb, cr);
#endif
}

}  // namespace packing

namespace {

// The ways this program packs, chosen the first time a picture is packed: the processor is
// asked once, not for every row.
struct Packers {
  decltype(&packing::PackPortable) pack;
  decltype(&packing::UnpackPortable) unpack;
  decltype(&packing::PackRow8Portable) packRow8;
  decltype(&packing::UnpackRow8Portable) unpackRow8;
};

const Packers& Chosen() {
  static const Packers chosen =
      packing::HaveSse2() ? Packers{packing::PackSse2, packing::UnpackSse2, packing::PackRow8Sse2,
                                    packing::UnpackRow8Sse2}
                          : Packers{packing::PackPortable, packing::UnpackPortable,
                                    packing::PackRow8Portable, packing::UnpackRow8Portable};
  return chosen;
}

}  // namespace

void PackPlanes(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, size_t count,
                uint8_t* pixels) {
  Chosen().pack(y, cb, cr, count, pixels);
}

void UnpackPlanes(const uint8_t* pixels, size_t count, uint8_t* y, uint8_t* cb, uint8_t* cr) {
  Chosen().unpack(pixels, count, y, cb, cr);
}

void PackRow8(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, size_t count, bool halfChroma,
              uint8_t* pixels) {
  Chosen().packRow8(y, cb, cr, count, halfChroma, pixels);
}

void UnpackRow8(const uint8_t* pixels, size_t count, bool halfChroma, uint8_t* y, uint8_t* cb,
                uint8_t* cr) {
  Chosen().unpackRow8(pixels, count, halfChroma, y, cb, cr);
}

void PackRow16(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, size_t count,
               bool halfChroma, int32_t bits, uint8_t* pixels) {
  if (!halfChroma && bits == 16) {
    PackPlanes(y, cb, cr, count, pixels);
    return;
  }
  const int shift = 16 - bits;
  for (size_t i = 0; i < count; ++i) {
    const size_t c = halfChroma ? i / 2 : i;
    uint16_t s[3];
    std::memcpy(&s[0], y + 2 * i, 2);
    std::memcpy(&s[1], cb + 2 * c, 2);
    std::memcpy(&s[2], cr + 2 * c, 2);
    for (uint16_t& v : s) v = static_cast<uint16_t>(v << shift);
    std::memcpy(pixels + 6 * i, s, 6);
  }
}

void UnpackRow16(const uint8_t* pixels, size_t count, bool halfChroma, int32_t bits, uint8_t* y,
                 uint8_t* cb, uint8_t* cr) {
  if (!halfChroma && bits == 16 && cb != nullptr) {
    UnpackPlanes(pixels, count, y, cb, cr);
    return;
  }
  const int shift = 16 - bits;
  const auto put = [shift](uint8_t* d, const uint8_t* word) {
    uint16_t v;
    std::memcpy(&v, word, 2);
    v = static_cast<uint16_t>(v >> shift);
    std::memcpy(d, &v, 2);
  };
  for (size_t i = 0; i < count; ++i) put(y + 2 * i, pixels + 6 * i);
  if (cb == nullptr) return;
  const size_t step = halfChroma ? 2 : 1;
  for (size_t i = 0, c = 0; i < count; i += step, ++c) {
    put(cb + 2 * c, pixels + 6 * i + 2);
    put(cr + 2 * c, pixels + 6 * i + 4);
  }
}

}  // namespace cli
