/*
 * Writes and reads the plan text file. PlanText emits the version line, frame count and field
 * order, then a phase line only where a frame breaks the mod-5 cycle, then the drop marks.
 * ParsePlan reads this back through Lines, which skips comments and counts lines for error
 * messages, and fills in every phase the cycle implies. ReadPlanFile bounds the file's size by the
 * frame limit before parsing it. Every refusal is thrown as a CliError that names the plan and the
 * line.
 */
#include "cli/plan_file.h"

#include <algorithm>

#include "analysis/clip_report.h"
#include "cadence/mod5.h"
#include "cli/cli_error.h"
#include "cli/phase_options.h"

namespace cli {
namespace {

// The first line that is not a comment must equal this exactly; any other line starting
// "velbrin-plan " is refused as another version.
constexpr const char kVersionLine[] = "velbrin-plan 1";

// The longest line of a plan for a clip of `frames` frames (its drop marks, one a window at
// most), and the most bytes of the whole file: a plan costs memory by the clip it declares.
size_t MostBytes(int32_t frames) { return static_cast<size_t>(frames) * 24 + 4096; }

// Holds references to the text and the name, so both must outlive it; number_ counts every line
// read, comments included, so errors give the file's own line numbers.
class Lines {
 public:
  Lines(const std::string& text, const std::string& name) : text_(text), name_(name) {}

  // The next line that is not a comment, without its line end; false at the end.
  bool Next(std::string* line) {
    while (at_ < text_.size()) {
      // A last line without '\n' makes find return npos, which is clamped to the text's end; at_
      // then passes the size and the loop stops.
      const size_t end = std::min(text_.find('\n', at_), text_.size());
      *line = text_.substr(at_, end - at_);
      at_ = end + 1;
      ++number_;
      // Dropping '\r' lets CRLF files parse; a line holding only '\r' becomes empty and is skipped
      // like a comment.
      if (!line->empty() && line->back() == '\r') line->pop_back();
      if (!line->empty() && (*line)[0] != '#') return true;
    }
    return false;
  }

  [[noreturn]] void Fail(const std::string& what) const {
    throw CliError("plan " + name_ + " line " + std::to_string(number_) + ": " + what);
  }

 private:
  const std::string& text_;
  const std::string& name_;
  size_t at_ = 0;
  int32_t number_ = 0;
};

// Rethrows ParseCount's error with the plan name and line number in front.
int32_t Number(Lines& lines, const std::string& text, const std::string& what) {
  try {
    return ParseCount(text, what);
  } catch (const CliError& e) {
    lines.Fail(e.what());
  }
}

}  // namespace

std::string PlanText(const Plan& plan) {
  std::string text = std::string(kVersionLine) + "\n";
  text += "# made by velbrin-cli; a later run renders by it with --plan FILE\n";
  text += "frames " + std::to_string(plan.frames) + "\n";
  text += std::string("field-order ") + (plan.fieldOrderSwapped ? "tff" : "bff") + "\n";
  text += "# phase F P: frame F has phase P, the frames after it follow the cycle\n";
  for (size_t f = 0; f < plan.phases.size(); ++f) {
    // Only a break in the cycle is written: phases 3,4,0,1,2,0 give "phase 0 3" and "phase 5 0".
    if (f == 0 || plan.phases[f] != cadence::Mod5(plan.phases[f - 1] + 1))
      text += "phase " + std::to_string(f) + " " + std::to_string(plan.phases[f]) + "\n";
  }
  if (!plan.dropMarks.empty())
    text += "drop-preferred " + analysis::FrameListText(plan.dropMarks) + "\n";
  return text;
}

Plan ParsePlan(const std::string& text, const std::string& name, int32_t mostFrames) {
  Lines lines(text, name);
  std::string line;
  // At end of input `line` stays empty, so the prefix test below fails and the generic message is
  // used.
  if (!lines.Next(&line) || line != kVersionLine) {
    if (line.rfind("velbrin-plan ", 0) == 0)
      lines.Fail("version " + Quoted(line.substr(13)) + " is not one this program reads (1)");
    lines.Fail("not a velbrin-cli plan (it starts with " + Quoted(kVersionLine) + ")");
  }
  Plan plan;
  bool haveOrder = false, haveMarks = false;
  while (lines.Next(&line)) {
    const size_t space = line.find(' ');
    const std::string key = line.substr(0, space);
    // A key with no space gets an empty value, which each key's checks then refuse.
    const std::string value = space == std::string::npos ? std::string() : line.substr(space + 1);
    if (key == "frames") {
      if (plan.frames != 0) lines.Fail("a second frame count");
      plan.frames = Number(lines, value, "frame count");
      if (plan.frames < 1 || plan.frames > mostFrames) {
        lines.Fail("a clip of " + std::to_string(plan.frames) + " frames; an edit holds 1 to " +
                   std::to_string(mostFrames) + " (--max-frames)");
      }
      plan.phases.reserve(static_cast<size_t>(plan.frames));
    } else if (key == "field-order") {
      if (haveOrder) lines.Fail("a second field order");
      if (value != "tff" && value != "bff")
        lines.Fail("bad field order " + Quoted(value) + ": use tff or bff");
      plan.fieldOrderSwapped = value == "tff";
      haveOrder = true;
    } else if (key == "phase") {
      if (plan.frames == 0) lines.Fail("a phase before the frame count");
      const size_t gap = value.find(' ');
      if (gap == std::string::npos) lines.Fail("expected phase FRAME PHASE, e.g. phase 0 3");
      const int32_t frame = Number(lines, value.substr(0, gap), "frame number");
      const int32_t phase = Number(lines, value.substr(gap + 1), "phase");
      const auto given = static_cast<int32_t>(plan.phases.size());
      // `given` is how many frames have phases so far, so a new line must start at frame `given`
      // or later; after "phase 0 3" and "phase 17 0" it is 18.
      if (frame >= plan.frames || (given == 0 ? frame != 0 : frame < given))
        lines.Fail("frame " + std::to_string(frame) +
                   (given == 0 ? ": the first phase is frame 0's"
                               : " is not after frame " + std::to_string(given - 1) +
                                     " and inside the clip"));
      if (phase > 4) lines.Fail("phase " + std::to_string(phase) + " is not 0 to 4");
      // The frames between take the cycle: "phase 0 3" then "phase 3 1" gives frames 1 and 2 the
      // phases 4 and 0.
      for (int32_t f = given; f < frame; ++f)
        plan.phases.push_back(static_cast<uint8_t>(cadence::Mod5(plan.phases.back() + 1)));
      plan.phases.push_back(static_cast<uint8_t>(phase));
    } else if (key == "drop-preferred") {
      if (plan.frames == 0) lines.Fail("drop marks before the frame count");
      if (haveMarks) lines.Fail("a second list of drop marks");
      try {
        plan.dropMarks = ParseFrameList(value);
      } catch (const CliError& e) {
        lines.Fail(e.what());
      }
      // Sorted and without duplicates, so the list may be written in any order, and checking the
      // last mark covers them all.
      std::sort(plan.dropMarks.begin(), plan.dropMarks.end());
      plan.dropMarks.erase(std::unique(plan.dropMarks.begin(), plan.dropMarks.end()),
                           plan.dropMarks.end());
      if (!plan.dropMarks.empty() && plan.dropMarks.back() >= plan.frames)
        lines.Fail("drop mark " + std::to_string(plan.dropMarks.back()) + " is outside the clip");
      haveMarks = true;
    } else {
      lines.Fail("unknown line " + Quoted(line, 40));
    }
  }
  if (plan.frames == 0) lines.Fail("no frame count");
  if (!haveOrder) lines.Fail("no field order");
  if (plan.phases.empty()) lines.Fail("no phases");
  // Frames after the last phase line continue the cycle up to the clip's end; the check above
  // makes back() valid.
  while (plan.phases.size() < static_cast<size_t>(plan.frames))
    plan.phases.push_back(static_cast<uint8_t>(cadence::Mod5(plan.phases.back() + 1)));
  return plan;
}

Plan ReadPlanFile(const std::string& path, int32_t mostFrames) {
  const size_t most = MostBytes(mostFrames);
  // A file longer than `most` comes back as most + 1 bytes, so an oversized file is caught without
  // reading all of it.
  const std::vector<uint8_t> bytes = ReadFileUpTo(path, most, "plan");
  if (bytes.size() > most) {
    throw CliError("plan file " + path + " is longer than a plan of " + std::to_string(mostFrames) +
                   " frames can be (--max-frames)");
  }
  return ParsePlan(std::string(bytes.begin(), bytes.end()), path, mostFrames);
}

}  // namespace cli
