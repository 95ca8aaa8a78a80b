// The test host: loads the plug-in named on the command line the way the editor does and
// drives it through its filter record, one case at a time.
#include <windows.h>

#include <cstdio>
#include <span>
#include <string>

#include "harness.h"
#include "plugin.h"
#include "test_cases.h"

namespace {

LONG WINAPI ReportStrayFault(EXCEPTION_POINTERS* info) {
  std::printf("fault %08X outside every case at %p\n",
              static_cast<unsigned>(info->ExceptionRecord->ExceptionCode),
              info->ExceptionRecord->ExceptionAddress);
  std::fflush(stdout);
  ExitProcess(3);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace testhost;
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  SetUnhandledExceptionFilter(ReportStrayFault);

  const std::string path = argc > 1 ? argv[1] : "Velbrin.qvf";
  std::string error;
  if (!LoadPlugin(path, error)) {
    std::printf("[  FAILED  ] load %s: %s\n0 passed, 1 failed\n", path.c_str(), error.c_str());
    return 1;
  }
  std::printf("plug-in %s at %p\n", plugin.path.c_str(), static_cast<void*>(plugin.module));

  const std::span<const TestCase> groups[] = {
      SelfCheckCases(), FilterRecordCases(), CallingConventionCases(), LifecycleCases(),
      RenderCases(),    SaveDecisionCases(), ProjectDataCases(),       TitleCases(),
      MessageCases(),   UnsafeInputCases(),
  };
  const int failed = RunCases(groups, CheckRecordsAndServices);
  Shutdown();
  return failed == 0 ? 0 : 1;
}
