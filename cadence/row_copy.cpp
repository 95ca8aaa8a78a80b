#include "row_copy.h"

#include <atomic>
#include <cstring>

#include "simd/sse2.h"
#include "simd/string_move.h"

namespace cadence {
namespace {

// A picture of at least this many bytes is written around the cache. It is larger than a
// core's second-level cache, so the host finds little of it there when it reads the frame,
// and each line streamed costs one memory write instead of a read and a write. Decided by
// the whole picture, not by the rows of one call: a 720x480 frame (2 MB) is built faster
// streamed, from memory and into an output the host reuses alike, and about as fast from the
// third-level cache.
constexpr size_t kStreamingBytes = size_t{1} << 20;

// Where the processor announces fast string moves, a packed picture, which is one long run,
// goes in one `rep movsb`, faster than the SSE2 loops below whether the picture is in the
// cache or not; row by row it is slower than SSE2 even where it is fast.

#if VELBRIN_HAVE_SSE2
using sse2::Load;
using sse2::Store;
using sse2::Vec;

// The copies this processor takes, chosen the first time a picture is built and kept for the
// module's life: this module puts both questions to the processor once, here.
constexpr int32_t kUnchosen = -1;
constexpr int32_t kSse2Copies = 1;
constexpr int32_t kStringMoves = 2;

// Atomic only so that threads of a host program may build pictures at the same time; it needs
// no run-time library and no start-up code.
constinit std::atomic<int32_t> chosenCopies{kUnchosen};

int32_t ChosenCopies() {
  int32_t copies = chosenCopies.load(std::memory_order_relaxed);
  if (copies == kUnchosen) {
    copies = 0;
    if (sse2::Ask()) copies |= kSse2Copies;
#if VELBRIN_HAVE_STRING_MOVES
    if (string_move::Ask()) copies |= kStringMoves;
#endif
    chosenCopies.store(copies, std::memory_order_relaxed);
  }
  return copies;
}

// Fewer than 16 bytes: two moves of the largest power of two that fits, overlapping in the
// middle (three single bytes below 4), so that no length needs a loop.
VELBRIN_SSE2 inline void CopyShort(uint8_t* d, const uint8_t* s, size_t n) {
  if (n >= 8) {
    const Vec a = _mm_loadl_epi64(reinterpret_cast<const Vec*>(s));
    const Vec b = _mm_loadl_epi64(reinterpret_cast<const Vec*>(s + n - 8));
    _mm_storel_epi64(reinterpret_cast<Vec*>(d), a);
    _mm_storel_epi64(reinterpret_cast<Vec*>(d + n - 8), b);
  } else if (n >= 4) {
    uint32_t a;
    uint32_t b;
    __builtin_memcpy(&a, s, 4);
    __builtin_memcpy(&b, s + n - 4, 4);
    __builtin_memcpy(d, &a, 4);
    __builtin_memcpy(d + n - 4, &b, 4);
  } else if (n > 0) {
    const uint8_t first = s[0];
    const uint8_t middle = s[n / 2];
    const uint8_t last = s[n - 1];
    d[0] = first;
    d[n / 2] = middle;
    d[n - 1] = last;
  }
}

// 64 bytes at a time from offset i, d + i being 16-byte aligned, while a whole 64 fit in n;
// returns where it stopped. Streamed stores go around the cache. `next` is the row to
// prefetch alongside, if any.
template <bool kStreamed>
VELBRIN_SSE2 inline size_t CopyLines(uint8_t* d, const uint8_t* s, size_t i, size_t n,
                                     const uint8_t* next) {
  for (; i + 64 <= n; i += 64) {
    if (next) _mm_prefetch(reinterpret_cast<const char*>(next + i), _MM_HINT_T1);
    const Vec v[4] = {Load(s + i), Load(s + i + 16), Load(s + i + 32), Load(s + i + 48)};
    for (int k = 0; k < 4; ++k) {
      auto* line = reinterpret_cast<Vec*>(d + i + 16 * k);
      if constexpr (kStreamed)
        _mm_stream_si128(line, v[k]);
      else
        _mm_store_si128(line, v[k]);
    }
  }
  return i;
}

// Through the cache. The first and last 16 bytes go unaligned and the rest aligned on the
// destination; where they overlap the same bytes are written twice.
VELBRIN_SSE2 inline void CopyCached(uint8_t* d, const uint8_t* s, size_t n,
                                    const uint8_t* next = nullptr) {
  if (n < 16) {
    CopyShort(d, s, n);
    return;
  }
  const Vec first = Load(s);
  const Vec last = Load(s + n - 16);
  size_t i = CopyLines<false>(d, s, 16 - (reinterpret_cast<uintptr_t>(d) & 15), n, next);
  for (; i + 16 <= n; i += 16) _mm_store_si128(reinterpret_cast<Vec*>(d + i), Load(s + i));
  Store(d, first);
  Store(d + n - 16, last);
}

// Around the cache, whole 64-byte lines of the destination at a time. The part lines at either
// end go through the cache: their other bytes belong to the next row or the padding, and a
// line written in two parts around the cache costs a read-modify-write in memory.
VELBRIN_SSE2 inline void CopyStreamed(uint8_t* d, const uint8_t* s, size_t n,
                                      const uint8_t* next = nullptr) {
  const size_t head = (64 - (reinterpret_cast<uintptr_t>(d) & 63)) & 63;
  if (n < head + 64) {
    CopyCached(d, s, n);
    return;
  }
  CopyCached(d, s, head);
  const size_t i = CopyLines<true>(d, s, head, n, next);
  CopyCached(d + i, s + i, n - i);
}

// Row r from `even` or `odd` by its parity, both laid out alike (the same picture twice for
// a plain copy), each row `prefetchRows` ahead of the one copied fetched alongside it, if
// that is not 0.
template <bool kStreamed>
VELBRIN_SSE2 inline void CopyAlternating(uint8_t* dst, ptrdiff_t dstStride, const uint8_t* even,
                                         const uint8_t* odd, ptrdiff_t srcStride, size_t rowBytes,
                                         int32_t rows, int32_t prefetchRows) {
  const ptrdiff_t ahead = prefetchRows * srcStride;
  ptrdiff_t offset = 0;
  for (int32_t r = 0; r < rows; ++r, dst += dstStride, offset += srcStride) {
    const uint8_t* s = ((r & 1) != 0 ? odd : even) + offset;
    const uint8_t* next = prefetchRows > 0 && r + prefetchRows < rows ? s + ahead : nullptr;
    if constexpr (kStreamed)
      CopyStreamed(dst, s, rowBytes, next);
    else
      CopyCached(dst, s, rowBytes, next);
  }
}

// The processor's own prefetch follows a row well, and rows with small gaps between them
// too, but where rows are skipped, as in a field, it stops at each row's end and overshoots
// into the skipped row; such rows are fetched while the one before them is copied. The
// prefetched lines wait in the second-level cache, out of the way of the row being copied.
VELBRIN_SSE2_ENTRY void CopyRowsSse2(uint8_t* dst, ptrdiff_t dstStride, const uint8_t* even,
                                     const uint8_t* odd, ptrdiff_t srcStride, size_t rowBytes,
                                     int32_t rows, int32_t prefetchRows) {
  if (rowBytes * static_cast<size_t>(rows) < kStreamingBytes) {
    CopyAlternating<false>(dst, dstStride, even, odd, srcStride, rowBytes, rows, prefetchRows);
    return;
  }
  CopyAlternating<true>(dst, dstStride, even, odd, srcStride, rowBytes, rows, prefetchRows);
  // Streamed stores are weakly ordered: they must all have landed before the host reads the
  // picture.
  _mm_sfence();
}

#endif  // VELBRIN_HAVE_SSE2

}  // namespace

void CopyRows(uint8_t* dst, ptrdiff_t dstStride, const uint8_t* src, ptrdiff_t srcStride,
              size_t rowBytes, int32_t rows) {
  if (rows <= 0 || rowBytes == 0) return;
  // Rows that follow each other without gaps on both sides are one long row.
  if (dstStride == srcStride && static_cast<size_t>(dstStride) == rowBytes) {
    rowBytes *= static_cast<size_t>(rows);
    rows = 1;
  }
#if VELBRIN_HAVE_SSE2
  const int32_t copies = ChosenCopies();
#if VELBRIN_HAVE_STRING_MOVES
  if (rows == 1 && rowBytes >= kStreamingBytes && (copies & kStringMoves) != 0) {
    string_move::Move(dst, src, rowBytes);
    return;
  }
#endif
  if ((copies & kSse2Copies) != 0) {
    const bool skipsRows = srcStride >= 0 && static_cast<size_t>(srcStride) >= 2 * rowBytes;
    CopyRowsSse2(dst, dstStride, src, src, srcStride, rowBytes, rows, skipsRows ? 1 : 0);
    return;
  }
#endif
  for (int32_t r = 0; r < rows; ++r, dst += dstStride, src += srcStride) {
    std::memcpy(dst, src, rowBytes);
  }
}

// One pass down the output, so that its lines are written in order and each field's rows are
// fetched two rows ahead, while the other field's row between them is copied.
void WeaveRows(uint8_t* dst, const uint8_t* even, const uint8_t* odd, ptrdiff_t stride,
               size_t rowBytes, int32_t rows) {
  if (rows <= 0 || rowBytes == 0) return;
#if VELBRIN_HAVE_SSE2
  if ((ChosenCopies() & kSse2Copies) != 0) {
    CopyRowsSse2(dst, stride, even, odd, stride, rowBytes, rows, 2);
    return;
  }
#endif
  for (int32_t r = 0; r < rows; ++r, dst += stride) {
    std::memcpy(dst, ((r & 1) != 0 ? odd : even) + r * stride, rowBytes);
  }
}

}  // namespace cadence
