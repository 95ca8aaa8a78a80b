// Frames done and speed on standard error while a long run goes on, when someone watches.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>

namespace cli {

class Progress {
 public:
  explicit Progress(bool shown) : shown_(shown), start_(Clock::now()), last_(start_) {}

  void Update(int64_t framesIn, int64_t framesOut) {
    if (!shown_) return;
    const auto now = Clock::now();
    if (now - last_ < std::chrono::milliseconds(500)) return;
    last_ = now;
    std::fprintf(stderr, "\rvelbrin-cli: %lld frames in, %lld out, %.1f fps   ",
                 static_cast<long long>(framesIn), static_cast<long long>(framesOut),
                 static_cast<double>(framesIn) / Seconds());
    drawn_ = true;
  }

  // Clears the progress line before anything else is printed.
  void Finish() {
    if (drawn_) std::fprintf(stderr, "\r%60s\r", "");
    drawn_ = false;
  }

  double Seconds() const {
    return std::max(1e-9, std::chrono::duration<double>(Clock::now() - start_).count());
  }

 private:
  using Clock = std::chrono::steady_clock;
  bool shown_;
  Clock::time_point start_, last_;
  bool drawn_ = false;
};

}  // namespace cli
