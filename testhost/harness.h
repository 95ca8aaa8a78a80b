// A small runner for the test host: a case is a plain function, a failed check records a line
// and the case goes on, so one run shows every difference at once.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace testhost {

struct TestCase {
  const char* name;
  void (*run)();
};

// Where a check stands, taken at the caller with the builtins behind std::source_location,
// which the clang++ of the sanitizer build cannot give through the standard header.
struct Where {
  const char* file;
  int line;
};

// Records a failure of the running case; `what` says what differed. A report that says for
// itself where it comes from passes a null file.
void Fail(const std::string& what, Where where = {__builtin_FILE(), __builtin_LINE()});

// True when ok; otherwise records `what` and returns false so a caller can stop early.
bool Check(bool ok, const std::string& what, Where where = {__builtin_FILE(), __builtin_LINE()});

// Integers compared as numbers; the message shows both.
bool CheckEq(int64_t actual, int64_t expected, const std::string& what,
             Where where = {__builtin_FILE(), __builtin_LINE()});

std::string Hex(uint32_t value);

// Runs every case under the back-end's fault guard, then `afterEach` unless the case faulted;
// prints the summary line and returns the number of failed cases.
int RunCases(std::span<const std::span<const TestCase>> groups, void (*afterEach)());

}  // namespace testhost
