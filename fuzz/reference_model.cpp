/*
 * Keeps one phase byte per frame and answers from it with 64-bit arithmetic: PhaseAt extends the
 * table past both ends along the five-frame cycle, the commands rewrite entries in place, Store
 * and RestoreProject copy prefixes, and IsFrameKept rebuilds a save group's choice from PhaseAt
 * and the marks.
 */
#include "reference_model.h"

#include <cstddef>
#include <cstdint>

namespace reference {
namespace {

constexpr int64_t kCycle = 5;

// The number a frame past the 32-bit range comes back as.
int32_t Wrap32(int64_t frame) {
  const int64_t span = int64_t{1} << 32;
  // The remainder keeps the frame's sign, and the corrections move it into the int32 range, so
  // INT32_MAX + 1 comes back as INT32_MIN.
  int64_t wrapped = frame % span;
  if (wrapped > INT32_MAX) wrapped -= span;
  if (wrapped < INT32_MIN) wrapped += span;
  return static_cast<int32_t>(wrapped);
}

int64_t Clamp(int64_t x, int64_t low, int64_t high) {
  return x < low ? low : (x > high ? high : x);
}

}  // namespace

int64_t Mod5(int64_t x) { return ((x % kCycle) + kCycle) % kCycle; }

void CadenceModel::Startup(int64_t maximum) {
  entries_.clear();
  if (maximum > 0) entries_.assign(static_cast<size_t>(maximum), 0);
}

void CadenceModel::Shutdown() { entries_.clear(); }

int32_t CadenceModel::Capacity() const { return static_cast<int32_t>(entries_.size()); }

int32_t CadenceModel::PhaseAt(int64_t frame) const {
  const int64_t capacity = Capacity();
  if (capacity == 0) return static_cast<int32_t>(Mod5(frame));
  // Before frame 0 the cycle runs back from entry 0: with entry 0 at phase 2, frame -3 has phase
  // Mod5(-1) = 4.
  if (frame < 0) return static_cast<int32_t>(Mod5(entries_[0] + frame));
  if (frame < capacity) return entries_[static_cast<size_t>(frame)];
  const int64_t last = entries_[static_cast<size_t>(capacity - 1)];
  // Past the end the cycle runs on from the last entry: with capacity 10 and a last entry of 3,
  // frame 10 has phase 4 and frame 11 has phase 0.
  return static_cast<int32_t>(Mod5(last + (frame - capacity) + 1));
}

void CadenceModel::Reset() {
  for (size_t i = 0; i < entries_.size(); ++i)
    entries_[i] = static_cast<uint8_t>(Mod5(static_cast<int64_t>(i)));
}

void CadenceModel::RestartCycleAt(int64_t currentFrame, bool ctrl) {
  const int64_t capacity = Capacity();
  for (int64_t i = 0; i < capacity; ++i) {
    // Ctrl also rewrites the entries before the current frame, which count back: a restart at
    // frame 3 makes entry 1 Mod5(-2) = 3.
    const bool after = i >= currentFrame;
    if (after || ctrl)
      entries_[static_cast<size_t>(i)] = static_cast<uint8_t>(Mod5(i - currentFrame));
  }
}

void CadenceModel::ShiftPhasesFrom(int64_t currentFrame, int64_t step, bool ctrl) {
  const int64_t capacity = Capacity();
  for (int64_t i = 0; i < capacity; ++i) {
    const bool after = i >= currentFrame;
    uint8_t& entry = entries_[static_cast<size_t>(i)];
    if (after || ctrl) entry = static_cast<uint8_t>(Mod5(entry + step));
  }
}

int32_t CadenceModel::Store(int64_t count, std::vector<uint8_t>* out) const {
  const int64_t n = Clamp(count, 0, Capacity());
  if (out != nullptr)
    out->assign(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(n));
  return static_cast<int32_t>(n);
}

void CadenceModel::RestoreProject(const uint8_t* block, uint64_t length) {
  edit_ = State::kInUse;
  if (block == nullptr) return;
  for (size_t i = 0; i < entries_.size() && i < length; ++i) entries_[i] = block[i];
}

RowSource CadenceModel::SourceOfRow(int64_t frame, int64_t row, bool fieldOrderSwapped) const {
  if (!IsWoven(frame)) return RowSource::kCurrent;
  const bool even = row % 2 == 0;
  return even != fieldOrderSwapped ? RowSource::kPrevious : RowSource::kCurrent;
}

SaveDecision CadenceModel::IsFrameKept(int64_t saveIndex, int64_t frame, int64_t targetRate,
                                       const std::function<bool(int32_t)>& isMarked) const {
  SaveDecision decision;
  // r is the frame's place in its group of five; where the group would start before frame 0, r
  // becomes 0 and the group starts at the frame.
  int64_t r = Mod5(saveIndex);
  if (frame - r < 0) r = 0;
  const int64_t g = frame - r;

  if (targetRate != 24 && targetRate != 12) {
    // Other rates ignore the table: at rate 6 only r = 4 is kept, because 24 / 30 = 0 and 30 / 30
    // = 1 differ.
    decision.kept = (r * targetRate) / 30 != ((r + 1) * targetRate) / 30;
    return decision;
  }

  auto marked = [&](int64_t position) {
    const int32_t asked = Wrap32(g + position);
    decision.queried.push_back(asked);
    return isMarked(asked);
  };

  int64_t d = 0;
  int64_t highest = 0;
  // d is the first position with the group's highest phase above 0, or 0 when all five phases are
  // 0.
  for (int64_t i = 0; i < kCycle; ++i) {
    const int64_t p = PhaseAt(Wrap32(g + i));
    if (p > highest) {
      highest = p;
      d = i;
    }
  }

  if (targetRate == 24) {
    int64_t dropped = d;
    // At 24 the first marked position is dropped in place of d, and the asking stops there.
    for (int64_t i = 0; i < kCycle; ++i) {
      if (marked(i)) {
        dropped = i;
        break;
      }
    }
    decision.kept = r != dropped;
    return decision;
  }

  // At 12 the kept positions are one and three past d, so d = 2 keeps positions 3 and 0.
  int64_t e = Mod5(d + 1);
  int64_t f = Mod5(d + 3);
  // A marked keeper gives way to the last unmarked position that is neither keeper; each pass asks
  // all five marks again, so queried can name a frame several times.
  if (marked(e)) {
    for (int64_t k = 0; k < kCycle; ++k)
      if (!marked(k) && k != e && k != f) e = k;
  }
  if (marked(f)) {
    for (int64_t k = 0; k < kCycle; ++k)
      if (!marked(k) && k != e && k != f) f = k;
  }
  decision.kept = r == e || r == f;
  return decision;
}

}  // namespace reference
