// Turns the sample planes of a stored picture into 6-byte pixels and back: three 16-bit planes
// of the same size as a whole, or row by row for 8-bit samples, for samples of fewer than 16
// bits held in 16-bit words, and for chroma of half the width.
#pragma once

#include <cstddef>
#include <cstdint>

namespace cli {

// `count` samples from each of the planes `y`, `cb` and `cr` (16-bit, little-endian) become
// `count` pixels of Y, Cb, Cr in turn at `pixels`.
void PackPlanes(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, size_t count,
                uint8_t* pixels);

// The inverse: `count` 6-byte pixels split into the three planes.
void UnpackPlanes(const uint8_t* pixels, size_t count, uint8_t* y, uint8_t* cb, uint8_t* cr);

// One row of `count` pixels from 8-bit samples, each sample v becoming the word v << 8. With
// `halfChroma`, Cb and Cr hold (count + 1) / 2 samples, each of which serves two pixels in turn.
void PackRow8(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, size_t count, bool halfChroma,
              uint8_t* pixels);

// The inverse: the top byte of each word. Cb and Cr are written only when `cb` is not null, with
// `halfChroma` from the first pixel of each pair.
void UnpackRow8(const uint8_t* pixels, size_t count, bool halfChroma, uint8_t* y, uint8_t* cb,
                uint8_t* cr);

// The same for samples of `bits` bits (9 to 16) held in 16-bit little-endian words: v becomes
// v << (16 - bits); the bits above the depth are shifted out.
void PackRow16(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, size_t count,
               bool halfChroma, int32_t bits, uint8_t* pixels);
void UnpackRow16(const uint8_t* pixels, size_t count, bool halfChroma, int32_t bits, uint8_t* y,
                 uint8_t* cb, uint8_t* cr);

// The two ways the functions above may take, named so that tests reach both on a machine that
// would only ever take one: the plain loop, which runs anywhere, and eight pixels at a time
// with SSE2, where the build has it (VELBRIN_HAVE_SSE2) and the processor answers for it.
namespace packing {
void PackPortable(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, size_t count,
                  uint8_t* pixels);
void UnpackPortable(const uint8_t* pixels, size_t count, uint8_t* y, uint8_t* cb, uint8_t* cr);
bool HaveSse2();
void PackSse2(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, size_t count,
              uint8_t* pixels);
void UnpackSse2(const uint8_t* pixels, size_t count, uint8_t* y, uint8_t* cb, uint8_t* cr);
void PackRow8Portable(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, size_t count,
                      bool halfChroma, uint8_t* pixels);
void UnpackRow8Portable(const uint8_t* pixels, size_t count, bool halfChroma, uint8_t* y,
                        uint8_t* cb, uint8_t* cr);
void PackRow8Sse2(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, size_t count,
                  bool halfChroma, uint8_t* pixels);
void UnpackRow8Sse2(const uint8_t* pixels, size_t count, bool halfChroma, uint8_t* y, uint8_t* cb,
                    uint8_t* cr);
}  // namespace packing

}  // namespace cli
