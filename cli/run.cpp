#include "cli/run.h"

#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "cli/cli_error.h"
#include "cli/clip_input.h"
#include "cli/options.h"
#include "cli/output_file.h"
#include "cli/plugin_backend.h"
#include "cli/rendering.h"
#include "cli/run_plan.h"

namespace cli {
namespace {

// The stages of a run over one plan: plan it, open the clip, open the edit and the outputs,
// render, close the edit, finish.
int Run(const Options& o) {
  const RunPlan plan = PlanRun(o);
  if (o.analyzeOnly) {
    const std::vector<uint8_t>& p = plan.found->choice.phases;
    if (!o.storePhases.empty()) WriteWholeFile(o.storePhases, p.data(), p.size());
    return 0;
  }
  ClipInput clip(o);
  if (!plan.found) RemarkOnSource(o, clip.Source().Format());
  OpenEdit open(o, plan, clip.Source().Format());
  RunOutputs out(o, plan, clip.Source().Format());
  try {
    const Rendered rendered = Render(o, plan, clip.Source(), open, out);
    CloseEdit(o, open, rendered);
    Finish(o, out, rendered);
  } catch (const CliError& e) {
    if (out.file && out.file->IsStdout()) {
      throw CliError(std::string(e.what()) +
                     " (what was written to standard output is incomplete)");
    }
    throw;
  }
  return 0;
}

}  // namespace

int Main(int argc, const char* const* argv) {
  try {
    const Options options = ParseOptions(argc, argv);
    if (options.help) {
      std::fputs(Usage(kUsageLine).c_str(), stdout);
      return 0;
    }
    return Run(options);
  } catch (const CliError& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "velbrin-cli: error: %s\n", e.what());
    return 1;
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "velbrin-cli: error: out of memory\n");
    return 1;
  }
}

}  // namespace cli
