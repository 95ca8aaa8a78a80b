// The sums every measure of a frame is made of, over one row of luma: how far a row stands out
// from both neighbours in the same direction, and how far it moved from a row of the frame
// before, with how many of its samples moved by more than noise. For samples of 8 bits and for
// 16-bit words alike, a plain version for every machine and an SSE2 one for x86 (for bytes in
// one pass also an AVX2 one for 64-bit x86), which must agree to the last unit.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__x86_64__) && !defined(_WIN32)
#define VELBRIN_HAVE_AVX2 1
#else
#define VELBRIN_HAVE_AVX2 0
#endif

namespace analysis::rows {

// A sample moved when it changed by more than this many levels of 8 bits: more than a lossy
// encoding at DVD rates stirs up where the picture stands still, less than any edge that moves.
constexpr uint32_t kMovedLevel = 8;

struct RowChange {
  uint64_t sum = 0;    // of the absolute differences
  uint64_t moved = 0;  // samples that differ by more than the level given
  bool operator==(const RowChange&) const = default;
};

// Three rows of one frame: a row and its neighbours above and below.
template <typename Sample>
struct RowTrio {
  const Sample* up;
  const Sample* mid;
  const Sample* down;
};

// Every sum of a row that has both neighbours, against the same rows of the frame before:
// how it combs as it stands, how each frame's row combs between the other frame's
// neighbours, and how far it moved. One pass over the six rows, where the sums one by one
// would read them eleven times.
struct RowSums {
  uint64_t asIs = 0;
  uint64_t previousMid = 0;  // the previous frame's row between the current one's neighbours
  uint64_t currentMid = 0;   // the current frame's row between the previous one's neighbours
  RowChange change;          // of the middle row
  bool operator==(const RowSums&) const = default;
};

// `movedLevel` in the samples' own levels (at most 255 for bytes).
template <typename Sample>
uint64_t CombPlain(const Sample* up, const Sample* mid, const Sample* down, size_t n);
template <typename Sample>
RowChange ChangePlain(const Sample* a, const Sample* b, size_t n, uint32_t movedLevel);

template <typename Sample>
RowSums SumsPlain(RowTrio<Sample> current, RowTrio<Sample> previous, size_t n, uint32_t movedLevel);

bool HaveSse2();
RowChange ChangeSse2(const uint8_t* a, const uint8_t* b, size_t n, uint32_t movedLevel);
uint64_t CombSse2(const uint16_t* up, const uint16_t* mid, const uint16_t* down, size_t n);
RowChange ChangeSse2(const uint16_t* a, const uint16_t* b, size_t n, uint32_t movedLevel);
RowSums SumsSse2(RowTrio<uint8_t> current, RowTrio<uint8_t> previous, size_t n,
                 uint32_t movedLevel);
RowSums SumsSse2(RowTrio<uint16_t> current, RowTrio<uint16_t> previous, size_t n,
                 uint32_t movedLevel);
#if VELBRIN_HAVE_AVX2
bool HaveAvx2();
RowSums SumsAvx2(RowTrio<uint8_t> current, RowTrio<uint8_t> previous, size_t n,
                 uint32_t movedLevel);
#endif

// The fastest of the above that this machine runs.
RowChange Change(const uint8_t* a, const uint8_t* b, size_t n, uint32_t movedLevel);
RowChange Change(const uint16_t* a, const uint16_t* b, size_t n, uint32_t movedLevel);
RowSums Sums(RowTrio<uint8_t> current, RowTrio<uint8_t> previous, size_t n, uint32_t movedLevel);
RowSums Sums(RowTrio<uint16_t> current, RowTrio<uint16_t> previous, size_t n, uint32_t movedLevel);

}  // namespace analysis::rows
