// The per-frame cadence phases: one byte per frame the host can hold, with lookup past the end,
// the default pattern and the block the host keeps in its project file.
#pragma once

#include <cstdint>

namespace cadence {

// A frame's place in the five-frame cadence. 0 and 1 are the mixed frames that get woven;
// 2 to 4 are shown as they are. A restored project block may leave any byte in an entry.
//
// Trivially destructible and constant-initialised to "no table", so that the plug-in, which
// runs no start-up code, can hold one as module state; its storage is given back by Release.
class PhaseTable {
 public:
  // Creates the table with every entry 0. A capacity of 0 or less, or storage the system
  // will not give, leaves a table of capacity 0 that every operation below treats as the
  // default pattern without touching memory. A second call gives the first storage back.
  void Allocate(int32_t capacity);
  void Release();

  int32_t Capacity() const { return capacity_; }
  // capacity bytes; null exactly when the capacity is 0.
  uint8_t* Entries() { return entries_; }
  const uint8_t* Entries() const { return entries_; }

  // The phase of any frame: the stored byte for frames in the table (0 to 255, unreduced);
  // past the end the last entry's cycle runs on one step per frame; before frame 0 the cycle
  // of frame 0 runs backwards. The last two are always 0 to 4.
  int32_t PhaseAt(int32_t frame) const;

  // Every entry back to frame mod 5.
  void Reset();

  // Writes the project block of an edit of `count` frames to `block` (when not null) and
  // returns its length. The block is never longer than the table: a count above capacity
  // stores and reports capacity bytes, a negative count none.
  int32_t Store(int32_t count, uint8_t* block) const;

  // Brings a project block back into entries 0 onward. Bytes past the table's last entry are
  // dropped: the table is never resized. A null block counts as empty.
  void Restore(const uint8_t* block, uint32_t length);

 private:
  uint8_t* entries_ = nullptr;
  int32_t capacity_ = 0;  // set at start-up to the host's largest frame count
};

}  // namespace cadence
