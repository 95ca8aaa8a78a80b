#include "fault_guard.h"

#include <windows.h>

#include <cstring>

namespace testhost {
namespace {

// State shared with the exception handler; only one case runs at a time.
intptr_t landing[5];
bool armed = false;
Fault caught;

// Fresh stack for the jump back: the faulting code may have left esp anywhere.
alignas(16) uint8_t landingStack[16384];

bool IsFault(DWORD code) {
  // Errors proper, and the two warnings that also mean the code went astray.
  return (code & 0xC0000000u) == 0xC0000000u || code == EXCEPTION_DATATYPE_MISALIGNMENT ||
         code == EXCEPTION_BREAKPOINT;
}

[[noreturn]] void JumpToLanding() { __builtin_longjmp(landing, 1); }

LONG CALLBACK OnException(EXCEPTION_POINTERS* info) {
  const EXCEPTION_RECORD& record = *info->ExceptionRecord;
  if (!armed || !IsFault(record.ExceptionCode)) return EXCEPTION_CONTINUE_SEARCH;
  armed = false;
  caught = {};
  caught.code = record.ExceptionCode;
  caught.address = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(record.ExceptionAddress));
  if (record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record.NumberParameters >= 2) {
    caught.access = static_cast<uint32_t>(record.ExceptionInformation[0]);
    caught.dataAddress = static_cast<uint32_t>(record.ExceptionInformation[1]);
  }
  // Leave the dispatcher the ordinary way and resume in JumpToLanding on a clean stack,
  // which unwinds to RunGuarded. The word under esp stands for a return address.
  CONTEXT& context = *info->ContextRecord;
  const uintptr_t top = reinterpret_cast<uintptr_t>(landingStack + sizeof landingStack);
  context.Esp = static_cast<DWORD>((top - 64) & ~uintptr_t{15}) - 4;
  context.Eip = static_cast<DWORD>(reinterpret_cast<uintptr_t>(&JumpToLanding));
  return EXCEPTION_CONTINUE_EXECUTION;
}

std::string CodeName(uint32_t code) {
  switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
      return "access violation";
    case EXCEPTION_ILLEGAL_INSTRUCTION:
      return "illegal instruction";
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
      return "integer division by zero";
    case EXCEPTION_INT_OVERFLOW:
      return "integer overflow";
    case EXCEPTION_STACK_OVERFLOW:
      return "stack overflow";
    case EXCEPTION_PRIV_INSTRUCTION:
      return "privileged instruction";
    case EXCEPTION_BREAKPOINT:
      return "breakpoint";
    default:
      return "exception";
  }
}

std::string HexText(uint32_t value) {
  char text[16];
  wsprintfA(text, "0x%08X", value);
  return text;
}

// "Velbrin.qvf+0x1234" when the address lies in a loaded module.
std::string ModuleOffset(uint32_t address) {
  HMODULE module = nullptr;
  const auto flags =
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
  if (!GetModuleHandleExA(flags, reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(address)),
                          &module))
    return "outside every module";
  char path[MAX_PATH] = "";
  GetModuleFileNameA(module, path, MAX_PATH);
  std::string name = path;
  const size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  const auto base = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(module));
  return name + "+" + HexText(address - base);
}

}  // namespace

bool RunGuarded(void (*body)(), Fault& fault) {
  static const PVOID handler = AddVectoredExceptionHandler(1, OnException);
  static_cast<void>(handler);
  // A guarded run inside another one (the guard's own self-check) hands the landing back.
  intptr_t outer[5];
  const volatile bool outerArmed = armed;
  std::memcpy(outer, landing, sizeof landing);
  if (__builtin_setjmp(landing) == 0) {
    armed = true;
    body();
    std::memcpy(landing, outer, sizeof landing);
    armed = outerArmed;
    return true;
  }
  std::memcpy(landing, outer, sizeof landing);
  armed = outerArmed;
  fault = caught;
  return false;
}

std::string Describe(const Fault& fault) {
  std::string text = CodeName(fault.code) + " " + HexText(fault.code);
  if (fault.code == EXCEPTION_ACCESS_VIOLATION) {
    const char* verb = fault.access == 1   ? " writing "
                       : fault.access == 8 ? " executing "
                                           : " reading ";
    text += verb + HexText(fault.dataAddress);
  }
  return text + " at " + ModuleOffset(fault.address) + " (" + HexText(fault.address) + ")";
}

}  // namespace testhost
