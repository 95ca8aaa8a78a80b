// Editor memory: every buffer, record and picture the plug-in is handed lives in it. Under
// Windows it ends right before a page nobody may touch, so a single byte written or read past
// the end faults at once; in the emulator the plug-in may touch only the spans granted, and
// any other access of it is reported.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace testhost {

enum class Access : uint8_t { kRead = 1, kWrite = 2, kReadWrite = 3 };

// Bytes [begin, end) of a block, counted from its first byte.
struct Span {
  size_t begin;
  size_t end;
  Access access;
};

class GuardedBytes {
 public:
  GuardedBytes() = default;
  // `size` bytes, each set to `fill`, all of them granted for reading and writing; the byte
  // after the last one is inaccessible. `name` says in reports whose memory it is.
  GuardedBytes(size_t size, uint8_t fill, const char* name = "editor memory");
  GuardedBytes(GuardedBytes&& other) noexcept;
  GuardedBytes& operator=(GuardedBytes&& other) noexcept;
  GuardedBytes(const GuardedBytes&) = delete;
  GuardedBytes& operator=(const GuardedBytes&) = delete;
  ~GuardedBytes();

  uint8_t* data() const { return data_; }
  size_t size() const { return size_; }
  uint8_t* end() const { return data_ + size_; }
  // From now on only `spans` may be touched. Only the emulator holds the plug-in to them;
  // under Windows the guard page after the end is all there is.
  void Grant(const std::vector<Span>& spans);
  // From now on the bytes can only be read.
  void MakeReadOnly();

 private:
  void Release();

  void* region_ = nullptr;
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

// Nothing that asks for editor memory can go on without it: says so and exits.
[[noreturn]] void NoGuardedBytes(size_t size);

// The plug-in's address of editor memory (and of its own).
uint32_t Address(const void* pointer);

// Which rows of a picture the plug-in is handed.
enum class Rows { kNone, kEven, kOdd, kAll };

// The pixels of the chosen rows of a picture of `height` rows, `pitch` pixels apart, each
// `width` 6-byte pixels wide: nothing of the padding between them.
std::vector<Span> PictureRows(int32_t width, int32_t height, int32_t pitch, Rows rows,
                              Access access);

// The 32-bit words at these byte offsets of a record, read-only.
std::vector<Span> RecordWords(std::initializer_list<uint32_t> offsets);

}  // namespace testhost
