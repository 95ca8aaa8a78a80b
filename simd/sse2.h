// SSE2 for code that must still run on an x86 without it: the plug-in's row copy and the
// tools' picture packing and measures share this one header. The 32-bit builds target every
// x86, so functions that use SSE2 say so and are called only after the processor has been
// asked. 64-bit x86 always has it. Elsewhere VELBRIN_HAVE_SSE2 is 0 and callers keep a plain
// path.
#pragma once

#if defined(__SSE2__) || defined(__i386__)
#define VELBRIN_HAVE_SSE2 1
#include <emmintrin.h>

#include <atomic>
#include <cstdint>
#if !defined(__SSE2__)
#include <cpuid.h>
#endif

// 32-bit Windows keeps the stack 4-byte aligned, so an entry point from plain code realigns
// it for spilled vectors.
#define VELBRIN_SSE2 __attribute__((target("sse2")))
#define VELBRIN_SSE2_ENTRY __attribute__((target("sse2"), force_align_arg_pointer))

namespace sse2 {

using Vec = __m128i;

VELBRIN_SSE2 inline Vec Load(const uint8_t* s) {
  return _mm_loadu_si128(reinterpret_cast<const Vec*>(s));
}
VELBRIN_SSE2 inline void Store(uint8_t* d, Vec v) {
  _mm_storeu_si128(reinterpret_cast<Vec*>(d), v);
}

#if defined(__SSE2__)
constexpr bool Ask() { return true; }
constexpr bool Present() { return true; }
#else
// The processor itself, asked afresh: for a module that makes its own choice once.
inline bool Ask() {
  unsigned a = 0;
  unsigned b = 0;
  unsigned c = 0;
  unsigned d = 0;
  return __get_cpuid(1, &a, &b, &c, &d) && (d & bit_SSE2) != 0;
}

// Asked once. Atomic only so that threads of a host program may ask at the same time; it
// needs no run-time library and no start-up code.
inline std::atomic<int32_t> presence{0};  // 0 not yet asked, 1 present, -1 absent

inline bool Present() {
  int32_t known = presence.load(std::memory_order_relaxed);
  if (known == 0) {
    known = Ask() ? 1 : -1;
    presence.store(known, std::memory_order_relaxed);
  }
  return known > 0;
}
#endif

}  // namespace sse2

#else
#define VELBRIN_HAVE_SSE2 0
#endif
