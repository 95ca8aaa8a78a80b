// Host buffers that end right before a page nobody may touch, so that a byte read or written
// past their end faults at once under Wine instead of passing unseen.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sessions {

class GuardedBytes {
 public:
  // `size` bytes, each `fill`; a buffer of 0 bytes has its end, and so a fault, at once.
  GuardedBytes(size_t size, uint8_t fill);
  GuardedBytes(const GuardedBytes&) = delete;
  GuardedBytes& operator=(const GuardedBytes&) = delete;
  ~GuardedBytes();

  uint8_t* data() const { return data_; }
  size_t size() const { return size_; }
  // Pictures the plug-in only reads: a write into them faults too.
  void MakeReadOnly();

 private:
  void* region_ = nullptr;
  size_t committed_ = 0;
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace sessions
