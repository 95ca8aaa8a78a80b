// A second, deliberately plain account of the cadence: a byte vector, straight loops and
// 64-bit arithmetic, written without looking at cadence/ and sharing nothing with it. The
// fuzzer and the Wine sessions hold the real code to it step by step, so both must agree on
// every decision and every entry, including the answers chosen for inputs a well-behaved
// host never passes:
//   - a maximum of 0 or less gives no table, which answers every lookup as frame mod 5 and
//     ignores every write;
//   - a frame before 0 continues frame 0's cycle backwards;
//   - a restored block longer than the table is cut at its end; a null block is empty;
//   - a stored count is held to 0..capacity;
//   - the commands write only the table's own entries, a frame before 0 lying before them
//     all and one past the end after them all;
//   - the frames of a save group are 32-bit frame numbers that wrap at the ends of the range;
//   - a negative width copies nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace reference {

// Source of a row of a rebuilt picture.
enum class RowSource { kPrevious, kCurrent };

// One save decision: its answer and the frames whose drop mark it asked about, in order.
struct SaveDecision {
  bool kept = false;
  std::vector<int32_t> queried;
};

class CadenceModel {
 public:
  // The plug-in's edit session, state for state: the table and how far the editor has got
  // with the edit. Start-up and shut-down make and drop the table and leave the edit alone.
  enum class State { kNoTable, kNotShown, kInUse, kClosed };

  // Start-up with the host's maximum; any earlier table is dropped.
  void Startup(int64_t maximum);
  void Shutdown();
  // A new edit: the default pattern; the edit's state stays.
  void OpenEdit() { Reset(); }
  // A frame shown or the project's phases brought back: the table is the open edit's.
  void FrameRendered() { edit_ = State::kInUse; }
  // Project load: the edit in use, then the block (null block: no bytes).
  void RestoreProject(const uint8_t* block, uint64_t length);
  void CloseEdit() { edit_ = State::kClosed; }

  State Current() const { return entries_.empty() ? State::kNoTable : edit_; }
  bool KeysAct() const { return edit_ == State::kInUse; }
  bool HasPhasesToStore() const { return edit_ == State::kInUse; }
  bool TitleShowsPhase() const { return edit_ == State::kInUse; }

  int32_t Capacity() const;
  const std::vector<uint8_t>& Entries() const { return entries_; }

  int32_t PhaseAt(int64_t frame) const;
  void Reset();
  void RestartCycleAt(int64_t currentFrame, bool ctrl);
  void ShiftPhasesFrom(int64_t currentFrame, int64_t step, bool ctrl);

  // Bytes a save of `count` frames writes; `out` receives them when not null.
  int32_t Store(int64_t count, std::vector<uint8_t>* out) const;

  // Which row of which picture fills output row `row`, and whether the previous picture is
  // fetched at all.
  bool IsWoven(int64_t frame) const { return PhaseAt(frame) < 2; }
  RowSource SourceOfRow(int64_t frame, int64_t row, bool fieldOrderSwapped) const;

  SaveDecision IsFrameKept(int64_t saveIndex, int64_t frame, int64_t targetRate,
                           const std::function<bool(int32_t)>& isMarked) const;

 private:
  std::vector<uint8_t> entries_;
  State edit_ = State::kNotShown;  // the table's presence is entries_'s own
};

// x modulo 5 into 0..4 for any sign.
int64_t Mod5(int64_t x);

}  // namespace reference
