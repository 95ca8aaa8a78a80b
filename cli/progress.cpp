/*
 * Shows a pass's progress on one terminal line that is overwritten in place, and formats the
 * progress and summary lines. A Progress reads its clock once at construction for the start.
 * Update redraws at most every half second, starting each line with a carriage return; Finish
 * blanks the line if one was drawn; Seconds gives the time elapsed. ProgressLine and Summary are
 * plain formatters that take all their values as arguments.
 */
#include "cli/progress.h"

#include <algorithm>
#include <utility>

namespace cli {

// start_ calls now_ in the initializer list, which works because now_ is declared before start_.
// last_ starts equal to start_, so the first line appears about 500 ms in.
Progress::Progress(std::FILE* out, bool shown, std::string what, int64_t total,
                   std::function<Clock::time_point()> now)
    : out_(out),
      shown_(shown),
      what_(std::move(what)),
      total_(total),
      now_(std::move(now)),
      start_(now_()),
      last_(start_) {}

void Progress::Update(int64_t framesIn, int64_t framesOut) {
  if (!shown_) return;
  const Clock::time_point now = now_();
  if (now - last_ < std::chrono::milliseconds(500)) return;
  last_ = now;
  std::fprintf(out_, "\r%s   ",
               ProgressLine(what_, framesIn, total_, framesOut, Seconds()).c_str());
  drawn_ = true;
}

void Progress::Finish() {
  // Writes 79 spaces between two carriage returns to blank the line that was drawn. Nothing is
  // written when no line was drawn.
  if (drawn_) std::fprintf(out_, "\r%79s\r", "");
  drawn_ = false;
}

double Progress::Seconds() const {
  // Floored at 1e-9, so a caller dividing by it never divides by zero.
  return std::max(1e-9, std::chrono::duration<double>(now_() - start_).count());
}

std::string ProgressLine(const std::string& what, int64_t done, int64_t total, int64_t out,
                         double seconds) {
  std::string line = "velbrin-cli: " + (what.empty() ? "" : what + " ");
  // fps is 0 when seconds is not positive, and a zero fps also keeps the time left off the line.
  const double fps = seconds > 0 ? static_cast<double>(done) / seconds : 0;
  char text[64];
  // An estimate from the file's size: a stream with frame parameters may hold fewer frames.
  if (total > 0 && done <= total) {
    // Integer division truncates: 1200 of 4800 gives 25, and 4799 of 4800 gives 99.
    const auto percent = static_cast<int>(done * 100 / total);
    line += std::to_string(done) + " of " + std::to_string(total) + " frames (" +
            std::to_string(percent) + "%)";
  } else {
    line += std::to_string(done) + (what.empty() ? " frames in" : " frames");
  }
  if (out >= 0) line += ", " + std::to_string(out) + " out";
  std::snprintf(text, sizeof text, ", %.1f fps", fps);
  line += text;
  if (total > 0 && done <= total && fps > 0) {
    // Rounded to whole seconds: 3600 frames left at 240 fps gives 15, printed "0:15". An hour or
    // more adds an hours field, so 3725 seconds prints "1:02:05".
    const auto left = static_cast<int64_t>(static_cast<double>(total - done) / fps + 0.5);
    if (left >= 3600)
      std::snprintf(text, sizeof text, ", %lld:%02lld:%02lld left",
                    static_cast<long long>(left / 3600), static_cast<long long>(left / 60 % 60),
                    static_cast<long long>(left % 60));
    else
      std::snprintf(text, sizeof text, ", %lld:%02lld left", static_cast<long long>(left / 60),
                    static_cast<long long>(left % 60));
    line += text;
  }
  return line;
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
