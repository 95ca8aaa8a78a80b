// The randomized editor sessions against the real plug-in loaded into a 32-bit Windows process
// under Wine. Host buffers end at a page nobody may touch, so an overrun faults, and a fault
// ends the run naming the session and step.
//
//   wine_sessions.exe Velbrin.qvf [sessions=1000] [first-seed=1] [steps=40]
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "abi/editor_abi.h"
#include "editor_double/loaded_plugin.h"
#include "fake_editor.h"
#include "session_backend.h"
#include "testhost/guarded_memory.h"

namespace sessions {
namespace {

// Registered first among vectored handlers in main, so it sees a fault before any handler in the
// plug-in's own frames. It reports the exception code, the code address, the data address and the
// session seed, step and operation from CurrentPosition, then ends the process.
LONG CALLBACK OnFault(EXCEPTION_POINTERS* info) {
  const EXCEPTION_RECORD& record = *info->ExceptionRecord;
  // Only errors: debug output and language exceptions pass through as well.
  if ((record.ExceptionCode & 0xF0000000u) != 0xC0000000u) return EXCEPTION_CONTINUE_SEARCH;
  // For an access violation the second parameter holds the data address that was touched; records
  // with fewer than two parameters report 0.
  const uintptr_t address =
      record.NumberParameters >= 2 ? static_cast<uintptr_t>(record.ExceptionInformation[1]) : 0;
  const Position& position = CurrentPosition();
  std::fprintf(stderr,
               "FAULT 0x%08lx at %p (data address 0x%08lx) in session seed %" PRIu64
               ", step %d (%s)\n",
               static_cast<unsigned long>(record.ExceptionCode), record.ExceptionAddress,
               static_cast<unsigned long>(address), position.seed, position.step, position.op);
  // Flushed before ExitProcess, which ends the process without unwinding the stack.
  std::fflush(stderr);
  // Exit code 2 marks a fault, apart from 64 for bad options and 3 for a plug-in that would not
  // load.
  ExitProcess(2);
}

using editor_double::EditOf;
using editor_double::HandleOf;

// The editor's services answer from the fake editor's plain state, recorded as they are asked.
int32_t VELBRIN_CDECL CurrentFrameService(editor_abi::EditHandle edit) {
  return FetchCurrentFrame(EditOf(edit));
}
int32_t VELBRIN_CDECL FrameCountService(editor_abi::EditHandle edit) {
  return FetchFrameCount(EditOf(edit));
}
int32_t VELBRIN_CDECL FrameStatusService(editor_abi::EditHandle edit, int32_t frame,
                                         editor_abi::FrameStatusRecord* status) {
  // The fake editor fills the record as raw bytes, and this service reports success every time.
  FetchFrameStatus(EditOf(edit), frame, reinterpret_cast<uint8_t*>(status));
  return 1;
}
int32_t VELBRIN_CDECL SystemInfoService(editor_abi::EditHandle edit,
                                        editor_abi::SystemInfoRecord* info) {
  FetchSystemInfo(EditOf(edit), reinterpret_cast<uint8_t*>(info));
  return 1;
}
const uint8_t* VELBRIN_CDECL SourceImageService(editor_abi::EditHandle edit, int32_t frame,
                                                int32_t offset) {
  return FetchSourceImage(EditOf(edit), frame, offset);
}

// Editor memory backed by testhost::GuardedBytes, created at the requested size and filled with
// the given byte before the plug-in sees it.
class GuardedMemory final : public EditorMemory {
 public:
  GuardedMemory(size_t size, uint8_t fill) : bytes_(size, fill) {
    data_ = bytes_.data();
    size_ = bytes_.size();
  }
  // A single write grant leaves the whole buffer writable; otherwise all of it becomes read-only,
  // so a write by the plug-in faults.
  void Allow(const std::vector<Grant>& grants) override {
    for (const Grant& grant : grants)
      if (grant.write) return;
    bytes_.MakeReadOnly();
  }

 private:
  testhost::GuardedBytes bytes_;
};

// Forwards each Backend call to an entry in the plug-in's table, passing record_ as the editor's
// table and converting edit numbers to handles with HandleOf.
class WineBackend final : public Backend {
 public:
  explicit WineBackend(const editor_abi::FilterTable& plugin) : plugin_(plugin), record_(plugin) {
    services_.fetchCurrentFrame = CurrentFrameService;
    services_.fetchFrameCount = FrameCountService;
    services_.fetchFrameStatus = FrameStatusService;
    services_.fetchSystemInfo = SystemInfoService;
    services_.fetchSourceImage = SourceImageService;
    // record_ now points into this object, so a copy of the backend would still point at the
    // original's services.
    record_.hostServices = &services_;
  }

  std::unique_ptr<EditorMemory> Allocate(const char* /*name*/, size_t size, uint8_t fill) override {
    return std::make_unique<GuardedMemory>(size, fill);
  }
  int32_t Startup() override { return plugin_.startup(&record_); }
  int32_t Shutdown() override { return plugin_.shutdown(&record_); }
  int32_t RenderFrame(const RenderWork& work) override {
    editor_abi::ProcessingRecord record;
    // Every field not set below holds work.fill rather than leftover stack bytes, so a given seed
    // fills the whole record the same way on each run.
    std::memset(static_cast<void*>(&record), work.fill, sizeof record);
    record.flags = work.flags;
    record.output = work.output;
    record.width = work.width;
    record.height = work.height;
    record.pitch = work.pitch;
    record.frame = work.frame;
    record.edit = HandleOf(work.edit);
    return plugin_.render(&record_, &record);
  }
  int32_t HandleMessage(uint32_t window, uint32_t message, uint32_t wParam, int32_t lParam,
                        uint32_t edit) override {
    // The window number is widened through uintptr_t into the pointer-sized handle the plug-in
    // expects.
    return plugin_.windowProc(reinterpret_cast<void*>(static_cast<uintptr_t>(window)), message,
                              wParam, lParam, HandleOf(edit), &record_);
  }
  int32_t KeepFrameForSave(uint32_t edit, int32_t saveIndex, int32_t frame,
                           int32_t targetRate) override {
    return plugin_.keepFrameForSave(&record_, HandleOf(edit), saveIndex, frame, targetRate);
  }
  int32_t RestoreProjectData(uint32_t edit, const uint8_t* block, uint32_t length) override {
    return plugin_.restoreProjectData(&record_, HandleOf(edit), block, length);
  }
  int32_t StoreProjectData(uint32_t edit, uint8_t* block, int32_t* length) override {
    return plugin_.storeProjectData(&record_, HandleOf(edit), block, length);
  }
  int32_t AppendTitleStatus(uint32_t edit, int32_t frame, char* title) override {
    return plugin_.appendTitleStatus(&record_, HandleOf(edit), frame, title);
  }
  void SetCtrlHeld(bool held) override {
    // Reads the thread's whole keyboard state, sets or clears the high bit for Control, and writes
    // it back, so key-state queries on this thread see the change.
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_CONTROL] = held ? 0x80 : 0;
    SetKeyboardState(keys);
  }
  // Nothing is collected here: a fault ends the process through OnFault.
  std::string TakeProblems() override { return {}; }

 private:
  // A reference into the loaded module, which must outlive the backend; in main the module stays
  // loaded until RunSessions returns.
  const editor_abi::FilterTable& plugin_;  // the plug-in's table, for its callbacks
  editor_abi::FilterTable record_;         // the editor's copy, with its services filled in
  editor_abi::HostServiceTable services_{};
};

}  // namespace
}  // namespace sessions

int main(int argc, char** argv) {
  sessions::Options options;
  if (!sessions::ParseOptions(argc, argv, "wine_sessions", options)) return 64;
  // Installed before loading, so a fault while the plug-in loads or starts up is reported as well.
  AddVectoredExceptionHandler(1, sessions::OnFault);
  std::string error;
  const auto loaded = editor_double::LoadedPlugin::Load(options.plugin, &error);
  if (loaded == nullptr) {
    std::fprintf(stderr, "wine_sessions: %s\n", error.c_str());
    return 3;
  }
  sessions::WineBackend backend(loaded->Table());
  // RunSessions' result becomes the process exit code.
  return sessions::RunSessions(backend, options, "wine_sessions");
}
