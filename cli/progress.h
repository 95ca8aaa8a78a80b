// What a run tells the person watching it: frames done and speed while a long pass goes on,
// with the share done and the time left where the clip's length is known, when someone
// watches; and one summary line at the end.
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

  // Lines go to `out` when `shown`; `what` names the pass ("analysing", or empty for the
  // render); `total` is the clip's frames where known, else -1; `now` tells the time (the
  // steady clock unless a test gives its own).
  Progress(std::FILE* out, bool shown, std::string what = {}, int64_t total = -1,
           std::function<Clock::time_point()> now = Clock::now);

  // Redrawn at most twice a second, over itself. `framesOut` < 0: nothing written to tell.
  void Update(int64_t framesIn, int64_t framesOut = -1);
  // Clears the progress line before anything else is printed.
  void Finish();
  double Seconds() const;

 private:
  std::FILE* out_;
  bool shown_;
  std::string what_;
  int64_t total_;
  std::function<Clock::time_point()> now_;
  Clock::time_point start_, last_;
  bool drawn_ = false;
};

// One progress line: "velbrin-cli: 1200 of 4800 frames (25%), 960 out, 240.0 fps, 0:15 left"
// ("... 1200 frames in, 960 out, 240.0 fps" where the total is not known).
std::string ProgressLine(const std::string& what, int64_t done, int64_t total, int64_t out,
                         double seconds);

// "velbrin-cli: 60 frames in, 48 frames out at 24000:1001 fps (target rate 24), 0.37 s"
std::string Summary(int64_t framesIn, int64_t framesOut, Rational outputRate, int32_t targetRate,
                    double seconds);

}  // namespace cli
