// A call that watches the machine state across it, for checking calling conventions.
#pragma once

#include <cstdint>

// Calls `function` with `count` 32-bit arguments on a 16-byte aligned stack and reports, in
// report[0], the bytes the callee took off the stack, and in report[1], a mask of the
// registers it failed to keep (1 ebx, 2 esi, 4 edi). Returns the callee's eax.
extern "C" uint32_t CallWatchingStack(const void* function, const uint32_t* arguments,
                                      uint32_t count, uint32_t* report);
