// The plug-in run in a 32-bit x86 CPU emulator inside a native process: the PE32 image mapped
// from its file, its imports answered by native functions, its callbacks called with the C
// calling convention, and every byte it reads or writes held to what the editor handed it.
//
// Addresses are shared: every piece of memory the plug-in sees (its image, its stack, the
// table it allocates, the editor's records and pictures) lies in the low 4 GiB of this
// process and is mapped at the same address in the emulated space, so a native pointer to
// it is also the plug-in's pointer to it, and native code reads and writes it directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace emu {

// Memory in the low 4 GiB of this process, whole pages, zero-filled; null when none is left.
void* AllocateLow(size_t bytes);
void FreeLow(void* base, size_t bytes);

// The plug-in's address of memory from AllocateLow (or inside it).
uint32_t GuestAddress(const void* pointer);

// kExecute maps the pages of a region executable: code of a test's own, called with Call.
enum Access : uint8_t { kNone = 0, kRead = 1, kWrite = 2, kReadWrite = 3, kExecute = 4 };

// Bytes [begin, end) of the emulated space that the plug-in may touch, and how.
struct Span {
  uint32_t begin;
  uint32_t end;
  uint8_t access;
};

// One access of the plug-in outside what it was handed.
struct Violation {
  std::string callback;  // the call that was running, as named to Call
  uint32_t address = 0;  // first byte touched
  uint32_t size = 0;     // bytes in the access
  bool write = false;
  std::string region;        // the region the address lies in, or "unmapped"
  uint32_t instruction = 0;  // offset of the instruction from the module's base
  std::string ToString() const;
};

// A fault that stopped a call: an unmapped access, an invalid instruction, a call that never
// returned, a stack or callee-saved register left wrong on return.
struct CallFailure {
  std::string callback;
  std::string what;
};

// The processors a machine offers. The emulator's own announces no fast string moves; the
// other is the same processor announcing them (ERMS: leaf 7 of cpuid, EBX bit 9), so that code
// which picks `rep movsb` by that flag takes that path here too. Chosen when the module is
// loaded, since the plug-in asks once and keeps the answer.
enum class Processor { kPlain, kFastStrings };

class PluginMachine {
 public:
  // Maps the module, applies its base relocations, binds its imports (any import beyond the
  // five it is allowed is a load error naming it) and runs its entry point for process attach.
  static std::unique_ptr<PluginMachine> Load(const std::string& path, std::string& error,
                                             Processor processor = Processor::kPlain);
  ~PluginMachine();
  PluginMachine(const PluginMachine&) = delete;
  PluginMachine& operator=(const PluginMachine&) = delete;

  uint32_t ImageBase() const;
  uint32_t ImageSize() const;
  // Address of an export by name; 0 when there is none.
  uint32_t Export(const std::string& name) const;

  // Memory of the editor's that the plug-in may reach: the pages of [base, base + size) are
  // mapped (base and size need not be page-aligned; the pages they touch must come from
  // AllocateLow and belong to no other region), and only `spans` may be accessed. `name`
  // appears in violation reports. Returns an id for RemoveRegion and SetSpans.
  int AddRegion(const std::string& name, const void* base, size_t size, std::vector<Span> spans);
  void SetSpans(int id, std::vector<Span> spans);
  void RemoveRegion(int id);

  // A native function the plug-in can call with the C calling convention (the caller removes
  // the arguments): `args` points at its `argCount` 32-bit arguments; the result goes to eax.
  // Returns its address in the emulated space.
  using NativeFunction = std::function<uint32_t(const uint32_t* args)>;
  uint32_t AddFunction(const std::string& name, int argCount, NativeFunction function);

  // Calls `address` with the C calling convention on a stack of the machine's own; callee-saved
  // registers hold canaries that must survive. Returns eax. A fault or a wrong return ends the
  // call and is recorded as a CallFailure; eax is then 0.
  uint32_t Call(const std::string& callback, uint32_t address,
                std::initializer_list<uint32_t> args);

  // Whether every byte of [address, address + size) may now be accessed as `access` asks: a
  // native function checks a pointer the plug-in hands it before writing through it.
  bool MayAccess(uint32_t address, uint32_t size, Access access) const;

  // Ctrl as the plug-in's GetKeyState sees it.
  void SetCtrlHeld(bool held);

  // What went wrong since the last call of these; each call empties its list.
  std::vector<Violation> TakeViolations();
  std::vector<CallFailure> TakeFailures();

 private:
  PluginMachine();
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace emu
