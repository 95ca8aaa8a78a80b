// The processor's own string move (`rep movsb`), for x86 builds. Processors that announce
// fast string moves (ERMS) copy one long run with it in moves wider than SSE2's; without that
// flag it may go a few bytes at a time, so it is asked once, as SSE2 is. Elsewhere
// VELBRIN_HAVE_STRING_MOVES is 0 and callers keep another copy.
#pragma once

#if defined(__i386__) || defined(__x86_64__)
#define VELBRIN_HAVE_STRING_MOVES 1
#include <cpuid.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace string_move {

// The processor itself, asked afresh: for a module that makes its own choice once.
inline bool Ask() {
  constexpr unsigned kErms = 1u << 9;  // leaf 7, EBX
  unsigned a = 0;
  unsigned b = 0;
  unsigned c = 0;
  unsigned d = 0;
  return __get_cpuid_count(7, 0, &a, &b, &c, &d) && (b & kErms) != 0;
}

// Atomic only so that threads of a host program may ask at the same time; it needs no
// run-time library and no start-up code.
inline std::atomic<int32_t> fast{0};  // 0 not yet asked, 1 fast, -1 not

inline bool Fast() {
  int32_t known = fast.load(std::memory_order_relaxed);
  if (known == 0) {
    known = Ask() ? 1 : -1;
    fast.store(known, std::memory_order_relaxed);
  }
  return known > 0;
}

inline void Move(uint8_t* d, const uint8_t* s, size_t n) {
  asm volatile("rep movsb" : "+D"(d), "+S"(s), "+c"(n) : : "memory");
}

}  // namespace string_move
#else
#define VELBRIN_HAVE_STRING_MOVES 0
#endif
