// The Windows back-end's own machinery, checked before it is trusted with the plug-in. These
// cases are about Windows itself (its exception dispatch, page protection and keyboard state);
// the emulator back-end checks its own machinery instead.
#include <windows.h>

#include <string>

#include "backend.h"
#include "fault_guard.h"
#include "guarded_memory.h"
#include "harness.h"
#include "stack_watch.h"

namespace testhost {
namespace {

// Set just before the guarded run, because RunGuarded takes a body with no arguments.
GuardedBytes* target = nullptr;

void WritePastTheEnd() {
  // end() is one past the last usable byte, which GuardedBytes places at the start of the
  // no-access page, so this store faults as a write.
  volatile uint8_t* end = target->end();
  *end = 1;
}

// On x86, __builtin_trap emits an undefined instruction, which Windows reports as an illegal
// instruction.
void ExecuteTrap() { __builtin_trap(); }

void GuardReportsFaults() {
  GuardedBytes bytes(10, 0);
  target = &bytes;
  Fault fault;
  // If the write went through, the fault fields are stale, so the rest is skipped.
  if (!Check(!RunGuarded(WritePastTheEnd, fault), "a write past the guarded end went through"))
    return;
  CheckEq(fault.code, EXCEPTION_ACCESS_VIOLATION, "exception code");
  CheckEq(fault.access, 1, "access kind (1 is a write)");
  CheckEq(fault.dataAddress, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(bytes.end())),
          "faulting data address");
  const std::string text = Describe(fault);
  // The description must name the module holding the faulting instruction: the test host's own
  // executable.
  Check(text.find("access violation") == 0 && text.find("writing") != std::string::npos &&
            text.find("velbrin_testhost.exe+") != std::string::npos,
        "description: " + text);

  // The guard is armed afresh for this second run after the first fault.
  Check(!RunGuarded(ExecuteTrap, fault), "the trap instruction did not fault");
  CheckEq(fault.code, EXCEPTION_ILLEGAL_INSTRUCTION, "exception code of a trap");
}

void GuardedBytesEndAtTheGuard() {
  // 4097 bytes need two pages, so data() starts 4095 bytes into the first page and index 4096 is
  // the last usable byte.
  GuardedBytes bytes(4097, 0x5A);
  Check(bytes.data()[0] == 0x5A && bytes.data()[4096] == 0x5A, "guarded bytes not filled");
  MEMORY_BASIC_INFORMATION info = {};
  VirtualQuery(bytes.end(), &info, sizeof info);
  Check(info.Protect == PAGE_NOACCESS, "the page after guarded bytes is accessible");
}

int32_t __stdcall CalleePops(int32_t a, int32_t b) { return a + b; }
int32_t __cdecl CallerPops(int32_t a, int32_t b) { return a - b; }

}  // namespace
}  // namespace testhost

// Returns with esi changed, as a callee must not.
extern "C" void ClobberEsi();
asm(R"(
  .text
  .globl _ClobberEsi
_ClobberEsi:
  movl $1, %esi
  ret
)");

namespace testhost {
namespace {

void StackWatchSeesConventions() {
  const uint32_t arguments[] = {7, 3};
  uint32_t report[2] = {};
  // 7 - 3 = 4; a cdecl callee leaves its arguments for the caller to remove.
  CheckEq(CallWatchingStack(reinterpret_cast<const void*>(&CallerPops), arguments, 2, report), 4,
          "C call result");
  CheckEq(report[0], 0, "bytes a C callee removed");
  CheckEq(report[1], 0, "registers a C callee changed");
  // 7 + 3 = 10; a stdcall callee pops its two 4-byte arguments, so 8 is reported.
  CheckEq(CallWatchingStack(reinterpret_cast<const void*>(&CalleePops), arguments, 2, report), 10,
          "stdcall result");
  CheckEq(report[0], 8, "bytes a stdcall callee removed");
  // With no arguments, only the register mask matters, and esi alone changed gives bit 2.
  CallWatchingStack(reinterpret_cast<const void*>(&ClobberEsi), arguments, 0, report);
  CheckEq(report[1], 2, "registers reported changed by a callee that sets esi");
}

void CtrlThroughKeyboardState() {
  SetCtrlHeld(true);
  // GetKeyState sets the high bit for a held key, which makes the value negative.
  Check(GetKeyState(VK_CONTROL) < 0, "GetKeyState does not see Ctrl held");
  SetCtrlHeld(false);
  Check(GetKeyState(VK_CONTROL) >= 0, "GetKeyState still sees Ctrl held");
}

const TestCase kCases[] = {
    {"fault guard reports faults and carries on", GuardReportsFaults},
    {"guarded bytes end right before an inaccessible page", GuardedBytesEndAtTheGuard},
    {"stack watch tells the calling conventions apart", StackWatchSeesConventions},
    {"Ctrl set through the thread's keyboard state", CtrlThroughKeyboardState},
};

}  // namespace

std::span<const TestCase> BackendSelfCheckCases() { return kCases; }

}  // namespace testhost
