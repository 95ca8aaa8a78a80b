// Memory that ends right before a page nobody may touch, so that a single byte written or
// read past the end faults at once instead of passing unseen.
#pragma once

#include <cstddef>
#include <cstdint>

namespace testhost {

class GuardedBytes {
 public:
  GuardedBytes() = default;
  // `size` bytes, each set to `fill`; the byte after the last one is inaccessible.
  GuardedBytes(size_t size, uint8_t fill);
  GuardedBytes(GuardedBytes&& other) noexcept;
  GuardedBytes& operator=(GuardedBytes&& other) noexcept;
  GuardedBytes(const GuardedBytes&) = delete;
  GuardedBytes& operator=(const GuardedBytes&) = delete;
  ~GuardedBytes();

  uint8_t* data() const { return data_; }
  size_t size() const { return size_; }
  uint8_t* end() const { return data_ + size_; }
  // From now on the bytes can only be read.
  void MakeReadOnly();

 private:
  void* region_ = nullptr;
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace testhost
