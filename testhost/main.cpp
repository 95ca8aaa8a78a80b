// The test host: loads the plug-in named on the command line the way the editor does and
// drives it through its filter record, one case at a time.
#include <cstdio>
#include <span>
#include <string>

#include "backend.h"
#include "fake_host.h"
#include "harness.h"
#include "plugin.h"
#include "test_cases.h"

int main(int argc, char** argv) {
  using namespace testhost;
  PrepareProcess();

  // [PLUGIN] [--processor=NAME]
  std::string path = DefaultPluginPath();
  const std::string processorOption = "--processor=";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind(processorOption, 0) != 0) {
      path = arg;
    } else if (!ChooseProcessor(arg.substr(processorOption.size()))) {
      std::printf("[  FAILED  ] no processor %s here\n0 passed, 1 failed\n",
                  arg.substr(processorOption.size()).c_str());
      return 1;
    }
  }
  std::string error;
  if (!LoadPlugin(path, error)) {
    std::printf("[  FAILED  ] load %s: %s\n0 passed, 1 failed\n", path.c_str(), error.c_str());
    return 1;
  }
  std::printf("plug-in %s at %s\n", path.c_str(), Hex(plugin.base).c_str());

  const std::span<const TestCase> groups[] = {
      BackendSelfCheckCases(), FilterRecordCases(), CallingConventionCases(), LifecycleCases(),
      RenderCases(),           SaveDecisionCases(), ProjectDataCases(),       TitleCases(),
      MessageCases(),          UnsafeInputCases(),
  };
  const int failed = RunCases(groups, CheckRecordsAndServices);
  ForgetCalls();
  UnloadPlugin();
  return failed == 0 ? 0 : 1;
}
