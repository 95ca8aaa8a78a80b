// A small runner for the test host: a case is a plain function, a failed check records a line
// and the case goes on, so one run shows every difference at once.
#pragma once

#include <cstdint>
#include <source_location>
#include <span>
#include <string>

namespace testhost {

struct TestCase {
  const char* name;
  void (*run)();
};

// Records a failure of the running case; `what` says what differed.
void Fail(const std::string& what, std::source_location where = std::source_location::current());

// True when ok; otherwise records `what` and returns false so a caller can stop early.
bool Check(bool ok, const std::string& what,
           std::source_location where = std::source_location::current());

// Integers compared as numbers; the message shows both.
bool CheckEq(int64_t actual, int64_t expected, const std::string& what,
             std::source_location where = std::source_location::current());

std::string Hex(uint32_t value);

// Runs every case under the back-end's fault guard, then `afterEach` unless the case faulted;
// prints the summary line and returns the number of failed cases.
int RunCases(std::span<const std::span<const TestCase>> groups, void (*afterEach)());

}  // namespace testhost
