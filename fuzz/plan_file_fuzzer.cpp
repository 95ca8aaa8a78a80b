// libFuzzer target: a plan file's text, as --plan reads it. The first two bytes give the most
// frames an edit may hold, the rest is the text. It is refused with one line naming the plan,
// or it is a plan for a clip of 1 to that many frames with a phase 0 to 4 for every frame and
// drop marks inside the clip, which written out reads back as the same plan; the memory held
// follows the frames the plan declares and the marks its list names, never the text's length
// beyond the text itself.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cli/cli_error.h"
#include "cli/phase_options.h"
#include "cli/plan_file.h"
#include "fuzz/cli_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int32_t most = data[0] | data[1] << 8;
  const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
  const fuzz::HeapWatch heap;
  // A copy of a line, the plan's phases, and the marks a list may name before they are checked
  // against the clip.
  const size_t bound = 2 * text.size() + static_cast<size_t>(most) +
                       2 * sizeof(int32_t) * cli::kMostListedFrames + 4096;
  try {
    const cli::Plan plan = cli::ParsePlan(text, "fuzz", most);
    heap.Check(bound, "after reading");
    fuzz::Check(plan.frames >= 1 && plan.frames <= most, "a clip outside the capacity");
    fuzz::Check(plan.phases.size() == static_cast<size_t>(plan.frames), "not a phase a frame");
    for (uint8_t p : plan.phases) fuzz::Check(p <= 4, "a phase above 4");
    for (size_t i = 0; i < plan.dropMarks.size(); ++i) {
      fuzz::Check(plan.dropMarks[i] >= 0 && plan.dropMarks[i] < plan.frames,
                  "a mark outside the clip");
      fuzz::Check(i == 0 || plan.dropMarks[i - 1] < plan.dropMarks[i], "marks out of order");
    }
    fuzz::Check(cli::ParsePlan(cli::PlanText(plan), "again", most) == plan,
                "a plan written out reads differently");
  } catch (const cli::CliError& e) {
    fuzz::CheckOneLineError(e.what(), "plan fuzz line ");
    heap.Check(1024, "after the refusal");
  }
  return 0;
}
