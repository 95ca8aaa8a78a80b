// The two sums every measure of a frame is made of, over one row of luma: how far a row stands
// out from both neighbours in the same direction, and how far it moved from a row of the frame
// before. For samples of 8 bits and for 16-bit words alike, a plain version for every machine
// and an SSE2 one for x86, which must agree to the last unit.
#pragma once

#include <cstddef>
#include <cstdint>

namespace analysis::rows {

template <typename Sample>
uint64_t CombPlain(const Sample* up, const Sample* mid, const Sample* down, size_t n);
template <typename Sample>
uint64_t ChangePlain(const Sample* a, const Sample* b, size_t n);

bool HaveSse2();
uint64_t CombSse2(const uint8_t* up, const uint8_t* mid, const uint8_t* down, size_t n);
uint64_t ChangeSse2(const uint8_t* a, const uint8_t* b, size_t n);
uint64_t CombSse2(const uint16_t* up, const uint16_t* mid, const uint16_t* down, size_t n);
uint64_t ChangeSse2(const uint16_t* a, const uint16_t* b, size_t n);

// The fastest of the above that this machine runs.
uint64_t Comb(const uint8_t* up, const uint8_t* mid, const uint8_t* down, size_t n);
uint64_t Change(const uint8_t* a, const uint8_t* b, size_t n);
uint64_t Comb(const uint16_t* up, const uint16_t* mid, const uint16_t* down, size_t n);
uint64_t Change(const uint16_t* a, const uint16_t* b, size_t n);

}  // namespace analysis::rows
