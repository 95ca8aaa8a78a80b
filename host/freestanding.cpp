// What the compiler may call on its own in a module built without a C runtime. Kept simple:
// the row copy of the filter does not lean on these for speed. This file is built with
// -fno-builtin and without loop-to-call rewriting, so the loops stay loops.
#include <cstddef>

extern "C" {

void* memcpy(void* destination, const void* source, size_t count) {
  auto* d = static_cast<unsigned char*>(destination);
  const auto* s = static_cast<const unsigned char*>(source);
  while (count-- != 0) *d++ = *s++;
  return destination;
}

void* memset(void* destination, int value, size_t count) {
  auto* d = static_cast<unsigned char*>(destination);
  while (count-- != 0) *d++ = static_cast<unsigned char>(value);
  return destination;
}

// Reached only through a broken vtable; there is nothing sensible to do but stop.
void __cxa_pure_virtual() { __builtin_trap(); }

}  // extern "C"
