// Turns a fault inside a case (an access violation in the plug-in, say) into a report, so a
// crashing callback fails its case instead of ending the run without a word.
#pragma once

#include <cstdint>
#include <string>

namespace testhost {

struct Fault {
  uint32_t code = 0;         // the exception code, 0xC0000005 for an access violation
  uint32_t address = 0;      // where the faulting instruction lies
  uint32_t access = 0;       // for access violations: 0 read, 1 write, 8 execute
  uint32_t dataAddress = 0;  // for access violations: the address that was touched
};

// Runs body; false when it faulted, with the fault described in `fault`. One level of nesting
// is allowed, enough for the guard to test itself inside a guarded case.
bool RunGuarded(void (*body)(), Fault& fault);

// "access violation writing 0x... at Velbrin.qvf+0x1234 (0x...)" and the like.
std::string Describe(const Fault& fault);

}  // namespace testhost
