/*
 * Gathers the failures of the running case in one shared list. Fail, Check and CheckEq append to
 * it. RunCases clears it before each case, runs the case under RunCase's guard and then afterEach,
 * and passes the case only if the list is still empty.
 */
#include "harness.h"

#include <cstdio>
#include <vector>

#include "backend.h"

namespace testhost {
namespace {

// Failures of the running case; more than this many lines say nothing new.
std::vector<std::string> failures;
constexpr size_t kShownFailures = 12;

std::string Place(const Where& where) {
  std::string file = where.file;
  const size_t slash = file.find_last_of("/\\");
  if (slash != std::string::npos) file.erase(0, slash + 1);
  return file + ":" + std::to_string(where.line);
}

}  // namespace

void Fail(const std::string& what, Where where) {
  failures.push_back(where.file == nullptr ? what : what + " (" + Place(where) + ")");
}

bool Check(bool ok, const std::string& what, Where where) {
  if (!ok) Fail(what, where);
  return ok;
}

bool CheckEq(int64_t actual, int64_t expected, const std::string& what, Where where) {
  if (actual == expected) return true;
  Fail(what + ": got " + std::to_string(actual) + ", want " + std::to_string(expected), where);
  return false;
}

std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
  return text;
}

int RunCases(std::span<const std::span<const TestCase>> groups, void (*afterEach)()) {
  int passed = 0;
  int failed = 0;
  for (std::span<const TestCase> group : groups) {
    for (const TestCase& c : group) {
      std::printf("[ RUN      ] %s\n", c.name);
      // Flushed first so the RUN line is already out even if the case kills the process.
      std::fflush(stdout);
      failures.clear();
      std::string fault;
      // A faulted case skips afterEach; its fault text joins any failures its checks recorded
      // before the fault.
      if (!RunCase(c.run, fault))
        failures.push_back(fault);
      else if (afterEach != nullptr)
        afterEach();
      if (failures.empty()) {
        ++passed;
        std::printf("[       OK ] %s\n", c.name);
      } else {
        ++failed;
        // Fifteen failures print the first 12 lines and then "and 3 more".
        for (size_t i = 0; i < failures.size() && i < kShownFailures; ++i)
          std::printf("[  FAILED  ] %s: %s\n", c.name, failures[i].c_str());
        if (failures.size() > kShownFailures)
          std::printf("[  FAILED  ] %s: and %u more\n", c.name,
                      static_cast<unsigned>(failures.size() - kShownFailures));
      }
      std::fflush(stdout);
    }
  }
  std::printf("%d passed, %d failed\n", passed, failed);
  std::fflush(stdout);
  return failed;
}

}  // namespace testhost
