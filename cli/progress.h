// What a run tells the person watching it: frames done and speed while a long run goes on,
// when someone watches, and one summary line at the end.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "cli/stream_format.h"

namespace cli {

class Progress {
 public:
  using Clock = std::chrono::steady_clock;

  // Lines go to `out` when `shown`; `now` tells the time (the steady clock unless a test
  // gives its own).
  Progress(std::FILE* out, bool shown, std::function<Clock::time_point()> now = Clock::now);

  // Redrawn at most twice a second, over itself.
  void Update(int64_t framesIn, int64_t framesOut);
  // Clears the progress line before anything else is printed.
  void Finish();
  double Seconds() const;

 private:
  std::FILE* out_;
  bool shown_;
  std::function<Clock::time_point()> now_;
  Clock::time_point start_, last_;
  bool drawn_ = false;
};

// "velbrin-cli: 60 frames in, 48 frames out at 24000:1001 fps (target rate 24), 0.37 s"
std::string Summary(int64_t framesIn, int64_t framesOut, Rational outputRate, int32_t targetRate,
                    double seconds);

}  // namespace cli
