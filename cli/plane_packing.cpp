#include "cli/plane_packing.h"

#include <cstring>

#include "cadence/sse2.h"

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

// Eight pixels at a time: 16 bytes from each plane make 48 bytes of pixels, three stores.
VELBRIN_SSE2_ENTRY void PackEight(const uint8_t* y, const uint8_t* cb, const uint8_t* cr,
                                  size_t count, uint8_t* pixels) {
  const Vec zero = _mm_setzero_si128();
  const size_t whole = count - count % 8;
  for (size_t i = 0; i < whole; i += 8) {
    const Vec ys = Load(y + 2 * i);
    const Vec cbs = Load(cb + 2 * i);
    const Vec crs = Load(cr + 2 * i);
    const Vec yCbLow = _mm_unpacklo_epi16(ys, cbs);
    const Vec yCbHigh = _mm_unpackhi_epi16(ys, cbs);
    const Vec crLow = _mm_unpacklo_epi16(crs, zero);
    const Vec crHigh = _mm_unpackhi_epi16(crs, zero);
    const Vec p01 = CloseUp(_mm_unpacklo_epi32(yCbLow, crLow));
    const Vec p23 = CloseUp(_mm_unpackhi_epi32(yCbLow, crLow));
    const Vec p45 = CloseUp(_mm_unpacklo_epi32(yCbHigh, crHigh));
    const Vec p67 = CloseUp(_mm_unpackhi_epi32(yCbHigh, crHigh));
    uint8_t* d = pixels + 6 * i;
    Store(d, _mm_or_si128(p01, _mm_slli_si128(p23, 12)));
    Store(d + 16, _mm_or_si128(_mm_srli_si128(p23, 4), _mm_slli_si128(p45, 8)));
    Store(d + 32, _mm_or_si128(_mm_srli_si128(p45, 8), _mm_slli_si128(p67, 4)));
  }
  PackScalar(y + 2 * whole, cb + 2 * whole, cr + 2 * whole, count - whole, pixels + 6 * whole);
}

VELBRIN_SSE2_ENTRY void UnpackEight(const uint8_t* pixels, size_t count, uint8_t* y, uint8_t* cb,
                                    uint8_t* cr) {
  // Bytes 0-5 and 8-13: one pixel in each half.
  const Vec keep = _mm_set_epi32(0xFFFF, -1, 0xFFFF, -1);
  const size_t whole = count - count % 8;
  for (size_t i = 0; i < whole; i += 8) {
    const uint8_t* s = pixels + 6 * i;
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
    Store(y + 2 * i, _mm_unpacklo_epi64(yCb0123, yCb4567));
    Store(cb + 2 * i, _mm_unpackhi_epi64(yCb0123, yCb4567));
    Store(cr + 2 * i, _mm_unpacklo_epi64(cr0123, cr4567));
  }
  UnpackScalar(pixels + 6 * whole, count - whole, y + 2 * whole, cb + 2 * whole, cr + 2 * whole);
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

// Only called where HaveSse2 is true; elsewhere they take the plain loop rather than fail.
void PackSse2(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, size_t count,
              uint8_t* pixels) {
#if VELBRIN_HAVE_SSE2
  if (sse2::Present()) {
    PackEight(y, cb, cr, count, pixels);
    return;
  }
#endif
  PackScalar(y, cb, cr, count, pixels);
}

void UnpackSse2(const uint8_t* pixels, size_t count, uint8_t* y, uint8_t* cb, uint8_t* cr) {
#if VELBRIN_HAVE_SSE2
  if (sse2::Present()) {
    UnpackEight(pixels, count, y, cb, cr);
    return;
  }
#endif
  UnpackScalar(pixels, count, y, cb, cr);
}

}  // namespace packing

void PackPlanes(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, size_t count,
                uint8_t* pixels) {
  if (packing::HaveSse2()) {
    packing::PackSse2(y, cb, cr, count, pixels);
  } else {
    packing::PackPortable(y, cb, cr, count, pixels);
  }
}

void UnpackPlanes(const uint8_t* pixels, size_t count, uint8_t* y, uint8_t* cb, uint8_t* cr) {
  if (packing::HaveSse2()) {
    packing::UnpackSse2(pixels, count, y, cb, cr);
  } else {
    packing::UnpackPortable(pixels, count, y, cb, cr);
  }
}

}  // namespace cli
