// The copies that a built frame is held against, natively and in the DLL's process: the C
// library's memcpy, the processor's own string move, and a copy whose stores go around the
// cache. Which one is fastest depends on the machine, the size and where the frames live, so
// each is timed beside the frames built and the fastest is the limit of that case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "simd/sse2.h"
#include "simd/string_move.h"

namespace bench {

enum class Copy { kMemcpy, kMovsb, kStreamed };
constexpr Copy kCopies[] = {Copy::kMemcpy, Copy::kMovsb, Copy::kStreamed};
constexpr int kCopyCount = static_cast<int>(std::size(kCopies));

inline const char* CopyName(Copy copy) {
  switch (copy) {
    case Copy::kMemcpy:
      return "memcpy";
    case Copy::kMovsb:
      return "rep-movsb";
    case Copy::kStreamed:
      return "streamed";
  }
  return "";
}

#if VELBRIN_HAVE_SSE2
// Whole 64-byte lines of the destination with non-temporal stores, the part lines at either
// end through the cache.
VELBRIN_SSE2_ENTRY inline void CopyStreamedSse2(uint8_t* d, const uint8_t* s, size_t n) {
  const size_t head = (64 - (reinterpret_cast<uintptr_t>(d) & 63)) & 63;
  if (n < head + 64) {
    std::memcpy(d, s, n);
    return;
  }
  std::memcpy(d, s, head);
  size_t i = head;
  for (; i + 64 <= n; i += 64) {
    const sse2::Vec a = sse2::Load(s + i);
    const sse2::Vec b = sse2::Load(s + i + 16);
    const sse2::Vec c = sse2::Load(s + i + 32);
    const sse2::Vec e = sse2::Load(s + i + 48);
    _mm_stream_si128(reinterpret_cast<sse2::Vec*>(d + i), a);
    _mm_stream_si128(reinterpret_cast<sse2::Vec*>(d + i + 16), b);
    _mm_stream_si128(reinterpret_cast<sse2::Vec*>(d + i + 32), c);
    _mm_stream_si128(reinterpret_cast<sse2::Vec*>(d + i + 48), e);
  }
  std::memcpy(d + i, s + i, n - i);
  _mm_sfence();
}
#endif

// The fastest of the copies by their frames a second, with its rate; kMemcpy and 0 when none
// ran.
struct Fastest {
  Copy copy = Copy::kMemcpy;
  double fps = 0;
};

inline Fastest FastestOf(const double (&fps)[kCopyCount]) {
  Fastest fastest;
  for (int c = 0; c < kCopyCount; ++c) {
    if (fps[c] > fastest.fps) fastest = {kCopies[c], fps[c]};
  }
  return fastest;
}

// Whether this processor can run the copy at all (the streamed one needs SSE2).
inline bool CopyRuns(Copy copy) {
#if VELBRIN_HAVE_SSE2
  return copy != Copy::kStreamed || sse2::Present();
#else
  return copy != Copy::kStreamed;
#endif
}

inline void CopyWith(Copy copy, uint8_t* d, const uint8_t* s, size_t n) {
  switch (copy) {
    case Copy::kMemcpy:
      std::memcpy(d, s, n);
      return;
    case Copy::kMovsb:
      string_move::Move(d, s, n);
      return;
    case Copy::kStreamed:
#if VELBRIN_HAVE_SSE2
      CopyStreamedSse2(d, s, n);
#endif
      return;
  }
}

}  // namespace bench
