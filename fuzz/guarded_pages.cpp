/*
 * Reserves the rounded-up pages plus one that is never committed, and places the bytes flush
 * against that page, so their end is the edge of unreachable memory.
 */
#include "guarded_pages.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace sessions {
namespace {

constexpr size_t kPage = 4096;

}  // namespace

GuardedBytes::GuardedBytes(size_t size, uint8_t fill) : size_(size) {
  // Rounded to whole pages: 1 byte commits 4096, 4097 bytes commit 8192, 0 bytes commit none.
  committed_ = (size + kPage - 1) / kPage * kPage;
  // One page more than the bytes need stays reserved and never committed.
  region_ = VirtualAlloc(nullptr, committed_ + kPage, MEM_RESERVE, PAGE_NOACCESS);
  if (region_ == nullptr || (committed_ > 0 && VirtualAlloc(region_, committed_, MEM_COMMIT,
                                                            PAGE_READWRITE) == nullptr)) {
    std::fprintf(stderr, "wine_sessions: cannot set up %zu guarded bytes\n", size);
    std::exit(3);
  }
  // With size 1, data_ sits at offset 4095, and its last byte touches the reserved page.
  data_ = static_cast<uint8_t*>(region_) + (committed_ - size);
  if (size > 0) std::memset(data_, fill, size);
}

GuardedBytes::~GuardedBytes() { VirtualFree(region_, 0, MEM_RELEASE); }

void GuardedBytes::MakeReadOnly() {
  DWORD old = 0;
  if (committed_ > 0) VirtualProtect(region_, committed_, PAGE_READONLY, &old);
}

}  // namespace sessions
