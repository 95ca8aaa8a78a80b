// Two slots passed back and forth between the caller and a thread of its own, so that one side
// works on a slot while the other works on the other one: the reader's thread fills frames
// ahead of the caller, the writer's thread writes them out behind it. The slots go in turn,
// each to one side at a time.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "cli/system.h"

namespace cli {

template <typename Slot>
class TwoSlots {
 public:
  // Whether the thread fills the slots for the caller to empty, or empties what the caller
  // has filled: which side holds both slots at the start.
  enum class ThreadRole { kFills, kEmpties };

  explicit TwoSlots(ThreadRole role)
      : callerTurn_{Signal(role == ThreadRole::kEmpties), Signal(role == ThreadRole::kEmpties)},
        threadTurn_{Signal(role == ThreadRole::kFills), Signal(role == ThreadRole::kFills)} {}
  // The thread finishes the slot it is working on, if any, and then sees the stop; what it
  // has not come to is dropped.
  ~TwoSlots() {
    if (thread_ == nullptr) return;
    stop_ = true;
    threadTurn_[0].Set();
    threadTurn_[1].Set();
    thread_->Join();
  }
  TwoSlots(const TwoSlots&) = delete;
  TwoSlots& operator=(const TwoSlots&) = delete;

  // Starts the thread, once the slots are ready: `work` gets each slot in turn as the caller
  // hands it over (or, filling, from the start) and says whether to go on.
  void Start(std::function<bool(Slot&)> work, const std::string& failure) {
    thread_ = std::make_unique<Thread>(
        [this, work = std::move(work)] {
          for (int k = 0;; k ^= 1) {
            threadTurn_[k].Wait();
            if (stop_) return;
            const bool more = work(slots_[k]);
            callerTurn_[k].Set();
            if (!more) return;
          }
        },
        failure);
  }

  // The caller's next slot, once the thread has handed it over. Taken again by the next call
  // unless Release hands it back first.
  Slot& Acquire() {
    callerTurn_[next_].Wait();
    return slots_[next_];
  }
  // Hands the slot Acquire gave to the thread; the next Acquire is of the other slot.
  void Release() {
    threadTurn_[next_].Set();
    next_ ^= 1;
  }
  // Returns once the thread has handed both slots back.
  void AwaitBoth() {
    callerTurn_[0].Wait();
    callerTurn_[1].Wait();
  }

  Slot& operator[](int k) { return slots_[k]; }

 private:
  Slot slots_[2];
  Signal callerTurn_[2];
  Signal threadTurn_[2];
  std::unique_ptr<Thread> thread_;
  std::atomic<bool> stop_ = false;
  int next_ = 0;
};

}  // namespace cli
