#include "cli/progress.h"

#include <algorithm>

namespace cli {

Progress::Progress(std::FILE* out, bool shown, std::function<Clock::time_point()> now)
    : out_(out), shown_(shown), now_(std::move(now)), start_(now_()), last_(start_) {}

void Progress::Update(int64_t framesIn, int64_t framesOut) {
  if (!shown_) return;
  const Clock::time_point now = now_();
  if (now - last_ < std::chrono::milliseconds(500)) return;
  last_ = now;
  std::fprintf(out_, "\rvelbrin-cli: %lld frames in, %lld out, %.1f fps   ",
               static_cast<long long>(framesIn), static_cast<long long>(framesOut),
               static_cast<double>(framesIn) / Seconds());
  drawn_ = true;
}

void Progress::Finish() {
  if (drawn_) std::fprintf(out_, "\r%60s\r", "");
  drawn_ = false;
}

double Progress::Seconds() const {
  return std::max(1e-9, std::chrono::duration<double>(now_() - start_).count());
}

std::string Summary(int64_t framesIn, int64_t framesOut, Rational outputRate, int32_t targetRate,
                    double seconds) {
  char line[200];
  std::snprintf(line, sizeof line,
                "velbrin-cli: %lld frames in, %lld frames out at %lld:%lld fps (target rate %d), "
                "%.2f s",
                static_cast<long long>(framesIn), static_cast<long long>(framesOut),
                static_cast<long long>(outputRate.num), static_cast<long long>(outputRate.den),
                static_cast<int>(targetRate), seconds);
  return line;
}

}  // namespace cli
