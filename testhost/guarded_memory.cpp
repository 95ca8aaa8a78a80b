/*
 * Holds what both back-ends share for guarded editor memory: moving ownership of a block, the
 * 32-bit address conversion, and the builders of the span lists passed to Grant. Allocation, Grant
 * and release are each back-end's own.
 */
#include "guarded_memory.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "host_layout.h"

namespace testhost {

// What both back-ends share; each allocates and releases its memory its own way.
GuardedBytes::GuardedBytes(GuardedBytes&& other) noexcept
    : region_(std::exchange(other.region_, nullptr)),
      data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)) {}

GuardedBytes& GuardedBytes::operator=(GuardedBytes&& other) noexcept {
  if (this != &other) {
    // Frees this block first; the source is left empty, so its destructor frees nothing.
    Release();
    region_ = std::exchange(other.region_, nullptr);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

GuardedBytes::~GuardedBytes() { Release(); }

void NoGuardedBytes(size_t size) {
  std::fprintf(stderr, "cannot set up %zu guarded bytes of editor memory\n", size);
  // Exits with status 3.
  std::exit(3);
}

uint32_t Address(const void* pointer) {
  // Keeps only the low 32 bits of the pointer.
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer));
}

std::vector<Span> PictureRows(int32_t width, int32_t height, int32_t pitch, Rows rows,
                              Access access) {
  std::vector<Span> spans;
  const size_t rowBytes =
      static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(kBytesPerPixel);
  const size_t stride =
      static_cast<size_t>(std::max(pitch, 0)) * static_cast<size_t>(kBytesPerPixel);
  // A zero or negative width, or Rows::kNone, gives an empty list.
  if (rowBytes == 0 || rows == Rows::kNone) return spans;
  for (size_t r = 0; r < static_cast<size_t>(std::max(height, 0)); ++r) {
    // Row 0 counts as even; Rows::kOdd with height 4 grants rows 1 and 3, each from r * stride for
    // rowBytes bytes.
    const bool even = r % 2 == 0;
    if (rows == Rows::kAll || (rows == Rows::kEven) == even)
      spans.push_back({r * stride, r * stride + rowBytes, access});
  }
  return spans;
}

std::vector<Span> RecordWords(std::initializer_list<uint32_t> offsets) {
  std::vector<Span> spans;
  for (uint32_t offset : offsets) spans.push_back({offset, offset + 4, Access::kRead});
  return spans;
}

}  // namespace testhost
