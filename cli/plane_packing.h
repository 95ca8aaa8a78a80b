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

}  // namespace cli
