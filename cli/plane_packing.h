// Turns the three 16-bit sample planes of a stored picture into 6-byte pixels and back.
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
}  // namespace packing

}  // namespace cli
