// What every fuzz target of velbrin-cli's readers holds its code under test to, beyond not
// crashing: a refusal is one CliError of one line, and the heap a reader holds stays within a
// bound that the test computes from what the input declares, never from its length.
#pragma once

#include <sanitizer/allocator_interface.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cli/cli_error.h"

namespace fuzz {

// Ends the run with a message libFuzzer keeps beside the input that caused it.
[[noreturn]] inline void Fail(const std::string& what) {
  std::fprintf(stderr, "velbrin fuzz check failed: %s\n", what.c_str());
  std::abort();
}

inline void Check(bool holds, const std::string& what) {
  if (!holds) Fail(what);
}

// A refusal as the program prints it: one line, with nothing a terminal would act on.
inline void CheckOneLineError(const std::string& message, const std::string& prefix) {
  Check(!message.empty(), "an empty error message");
  for (const char c : message) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F)
      Fail("an error with a line break or control byte: " + cli::Printable(message, 200));
  }
  if (message.rfind(prefix, 0) != 0)
    Fail("an error that does not start with '" + prefix + "': " + message);
}

// Where the targets put the files they read: in memory where the system has it, since
// creating a file on a disk costs more than the rest of a run.
inline std::string TempRoot() { return access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp"; }

// Bytes allocated on the heap now, from the sanitizer's allocator.
inline size_t HeapBytes() { return __sanitizer_get_current_allocated_bytes(); }

// The heap held since construction must stay within `bound` bytes.
class HeapWatch {
 public:
  HeapWatch() : start_(HeapBytes()) {}
  void Check(size_t bound, const char* where) const {
    const size_t now = HeapBytes();
    if (now > start_ && now - start_ > bound) {
      Fail(std::string(where) + ": " + std::to_string(now - start_) + " bytes held, more than " +
           std::to_string(bound));
    }
  }

 private:
  size_t start_;
};

}  // namespace fuzz
