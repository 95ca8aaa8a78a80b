// The Windows back-end: the plug-in loaded with LoadLibrary and called through function
// pointers, the editor's services as __cdecl functions, Ctrl in the thread's keyboard state,
// and faults in a call caught by a vectored exception handler.
#include "backend.h"

#include <windows.h>

#include <array>
#include <cstdio>
#include <utility>

#include "fake_host.h"
#include "fault_guard.h"
#include "host_layout.h"
#include "stack_watch.h"

namespace testhost {
namespace {

// Loads the plug-in module and calls its exports by address, passing every argument as a 32-bit
// word. It also hands the plug-in a table of __cdecl service functions that forward to the fake
// host's answers, and supplies the Ctrl state and code page 932 conversion that the cases use.
// Addresses travel as uint32_t throughout, so they round-trip only where pointers fit in 32 bits.
// LoadModule must run before any export lookup, and ReloadModule reuses the path it kept.
std::string modulePath;
HMODULE module = nullptr;

// This is installed as the unhandled-exception filter, so a fault only reaches it when no guarded
// case caught it. It flushes stdout before ExitProcess so the report survives, then ends the run
// with exit code 3.
LONG WINAPI ReportStrayFault(EXCEPTION_POINTERS* info) {
  std::printf("fault %08X outside every case at %p\n",
              static_cast<unsigned>(info->ExceptionRecord->ExceptionCode),
              info->ExceptionRecord->ExceptionAddress);
  std::fflush(stdout);
  ExitProcess(3);
}

template <typename Function>
Function At(uint32_t address) {
  return reinterpret_cast<Function>(static_cast<uintptr_t>(address));
}

uint32_t AddressOf(FARPROC function) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(function));
}

// The mask keeps the base protection and drops modifier bits such as PAGE_GUARD, so the
// comparisons below still match. If VirtualQuery fails, info stays zeroed and neither IsExecutable
// nor IsWritable holds.
DWORD Protection(uint32_t address) {
  MEMORY_BASIC_INFORMATION info = {};
  VirtualQuery(reinterpret_cast<const void*>(static_cast<uintptr_t>(address)), &info, sizeof info);
  return info.Protect & 0xFF;
}

int32_t __cdecl FetchCurrentFrame(uint32_t edit) { return AnswerCurrentFrame(edit); }

int32_t __cdecl FetchFrameCount(uint32_t edit) { return AnswerFrameCount(edit); }

// The record is filled by the fake host, and the call reports 0 whatever it did.
int32_t __cdecl FetchFrameStatus(uint32_t edit, int32_t frame, uint8_t* record) {
  AnswerFrameStatus(edit, frame, record);
  return 0;
}

int32_t __cdecl FetchSystemInfo(uint32_t edit, uint8_t* record) {
  AnswerSystemInfo(edit, record);
  return 0;
}

const uint8_t* __cdecl FetchSourceImage(uint32_t edit, int32_t frame, int32_t offset) {
  return AnswerSourceImage(edit, frame, offset);
}

// There is one instantiation per table word, so a call reports the byte offset of the slot the
// plug-in used. For example, word 3 reports offset 12.
template <size_t Word>
int32_t __cdecl UnknownService() {
  AnswerUnknownService(static_cast<int32_t>(Word * 4));
  return 0;
}

template <typename Function>
uint32_t AddressOf(Function* function) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(function));
}

// Every slot first gets its own UnknownService. The five known services then overwrite their
// slots, with byte offsets divided by 4 to give word indices.
template <size_t... Word>
std::array<uint32_t, services::kWords> MakeServiceTable(std::index_sequence<Word...>) {
  std::array<uint32_t, services::kWords> table = {AddressOf(&UnknownService<Word>)...};
  table[services::kFetchCurrentFrame / 4] = AddressOf(&FetchCurrentFrame);
  table[services::kFetchFrameCount / 4] = AddressOf(&FetchFrameCount);
  table[services::kFetchFrameStatus / 4] = AddressOf(&FetchFrameStatus);
  table[services::kFetchSystemInfo / 4] = AddressOf(&FetchSystemInfo);
  table[services::kFetchSourceImage / 4] = AddressOf(&FetchSourceImage);
  return table;
}

// The table is built once at static initialisation, so the pointer ServiceTable returns stays
// valid for the whole process.
const std::array<uint32_t, services::kWords> serviceTable =
    MakeServiceTable(std::make_index_sequence<services::kWords>());

}  // namespace

void PrepareProcess() {
  // These flags stop the system from showing dialogs for critical errors, faults or missing files,
  // so a failing run does not sit waiting for input.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  SetUnhandledExceptionFilter(ReportStrayFault);
}

const char* DefaultPluginPath() { return "Velbrin.qvf"; }

bool ChooseProcessor(const std::string& name) { return name == "plain"; }

// The full path is kept only when GetFullPathNameA succeeds and fits in MAX_PATH. Otherwise the
// path is kept as given.
bool LoadModule(const std::string& path, std::string& error) {
  char full[MAX_PATH];
  const DWORD length = GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
  modulePath = length > 0 && length < MAX_PATH ? full : path;
  module = LoadLibraryA(modulePath.c_str());
  if (module == nullptr) {
    error = "LoadLibrary(" + modulePath + ") failed, error " + std::to_string(GetLastError());
    return false;
  }
  return true;
}

// When this was the only reference, the module is unloaded and loaded anew, so its static data
// starts fresh.
bool ReloadModule() {
  if (module != nullptr) FreeLibrary(module);
  module = LoadLibraryA(modulePath.c_str());
  return module != nullptr;
}

void UnloadModule() {
  if (module != nullptr) FreeLibrary(module);
  module = nullptr;
}

uint32_t ModuleBase() { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(module)); }

uint32_t ExportByName(const char* name) { return AddressOf(GetProcAddress(module, name)); }

// MAKEINTRESOURCEA puts the ordinal in the low word, which makes GetProcAddress look it up by
// ordinal. An absent export comes back as 0.
uint32_t ExportByOrdinal(uint16_t ordinal) {
  return AddressOf(GetProcAddress(module, MAKEINTRESOURCEA(ordinal)));
}

bool IsExecutable(uint32_t address) {
  const DWORD p = Protection(address);
  return p == PAGE_EXECUTE || p == PAGE_EXECUTE_READ || p == PAGE_EXECUTE_READWRITE ||
         p == PAGE_EXECUTE_WRITECOPY;
}

bool IsWritable(uint32_t address) {
  const DWORD p = Protection(address);
  return p == PAGE_READWRITE || p == PAGE_WRITECOPY || p == PAGE_EXECUTE_READWRITE ||
         p == PAGE_EXECUTE_WRITECOPY;
}

// Every argument is one 32-bit word, so one pointer type per count covers every callback.
uint32_t CallModule(const char* /*name*/, uint32_t address, std::initializer_list<uint32_t> args) {
  using W = uint32_t;
  const W* a = args.begin();
  // Each argument count needs its own pointer type. Counts above six fail the case and yield 0.
  switch (args.size()) {
    case 0:
      return At<W(__cdecl*)()>(address)();
    case 1:
      return At<W(__cdecl*)(W)>(address)(a[0]);
    case 2:
      return At<W(__cdecl*)(W, W)>(address)(a[0], a[1]);
    case 3:
      return At<W(__cdecl*)(W, W, W)>(address)(a[0], a[1], a[2]);
    case 4:
      return At<W(__cdecl*)(W, W, W, W)>(address)(a[0], a[1], a[2], a[3]);
    case 5:
      return At<W(__cdecl*)(W, W, W, W, W)>(address)(a[0], a[1], a[2], a[3], a[4]);
    case 6:
      return At<W(__cdecl*)(W, W, W, W, W, W)>(address)(a[0], a[1], a[2], a[3], a[4], a[5]);
    default:
      Fail("no call with " + std::to_string(args.size()) + " arguments");
      return 0;
  }
}

void CallCheckingConvention(const char* name, uint32_t address,
                            std::initializer_list<uint32_t> args) {
  // Both words are preset to all ones, so a report that CallWatchingStack never wrote fails both
  // checks instead of passing as zero.
  uint32_t report[2] = {0xFFFFFFFF, 0xFFFFFFFF};
  CallWatchingStack(reinterpret_cast<const void*>(static_cast<uintptr_t>(address)), args.begin(),
                    static_cast<uint32_t>(args.size()), report);
  CheckEq(report[0], 0, std::string(name) + ": bytes of arguments the callee removed");
  CheckEq(report[1], 0, std::string(name) + ": mask of registers not kept (1 ebx, 2 esi, 4 edi)");
}

const void* ServiceTable() { return serviceTable.data(); }

// Only the calling thread's keyboard state changes. The 0x80 bit is what marks a key as down.
void SetCtrlHeld(bool held) {
  BYTE keys[256];
  GetKeyboardState(keys);
  keys[VK_CONTROL] = held ? 0x80 : 0;
  SetKeyboardState(keys);
}

// At most 255 wide characters are decoded, and any invalid byte yields nullopt. Empty input gives
// an empty string, because chars is then 0.
std::optional<std::wstring> DecodeCodePage932(std::string_view bytes) {
  wchar_t decoded[256] = {};
  const int chars = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, bytes.data(),
                                        static_cast<int>(bytes.size()), decoded, 255);
  if (chars <= 0 && !bytes.empty()) return std::nullopt;
  return std::wstring(decoded, static_cast<size_t>(chars));
}

// Text needing the default character counts as lossy and is refused, as is output longer than 512
// bytes.
std::optional<std::string> EncodeCodePage932(std::wstring_view text) {
  char encoded[512] = {};
  BOOL lossy = FALSE;
  const int bytes = WideCharToMultiByte(932, 0, text.data(), static_cast<int>(text.size()), encoded,
                                        sizeof encoded, nullptr, &lossy);
  if ((bytes <= 0 && !text.empty()) || lossy) return std::nullopt;
  return std::string(encoded, static_cast<size_t>(bytes));
}

// On a fault, the caught record is turned into text for the caller and the case reports false.
bool RunCase(void (*body)(), std::string& fault) {
  Fault caught;
  if (RunGuarded(body, caught)) return true;
  fault = Describe(caught);
  return false;
}

}  // namespace testhost
