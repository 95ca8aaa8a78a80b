// The Windows back-end: the plug-in DLL loaded by path, its filter table read, and each
// callback called with a copy of that table whose service word leads to our own services.
// Before the ABI header, which leaves the Win32 names of its numbers to <windows.h>.
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "abi/editor_abi.h"
#include "cli/cli_error.h"
#include "cli/plugin_backend.h"

namespace cli {

// Main prints this line through Usage when --help is given.
const char kUsageLine[] = "usage: velbrin-cli --plugin Velbrin.qvf [options]";

namespace {

// The services reach the edit through this: FetchSystemInfo is called with a null handle.
Edit* activeEdit = nullptr;

// A non-null handle is the address of an Edit, as Handle() hands it out. A null handle falls back
// to activeEdit, the edit that the last Plugin constructed registered and that its destructor
// clears.
Edit& EditOf(editor_abi::EditHandle handle) {
  return handle != nullptr ? *static_cast<Edit*>(handle) : *activeEdit;
}

int32_t VELBRIN_CDECL FetchCurrentFrame(editor_abi::EditHandle edit) {
  return EditOf(edit).currentFrame;
}

int32_t VELBRIN_CDECL FetchFrameCount(editor_abi::EditHandle edit) {
  return EditOf(edit).frameCount;
}

// The whole record is zeroed first, so every field but flags reads as zero. flags gets
// kDropPreferred only when the edit marks this frame. The answer is 1 in every case.
int32_t VELBRIN_CDECL FetchFrameStatus(editor_abi::EditHandle edit, int32_t frame,
                                       editor_abi::FrameStatusRecord* status) {
  std::memset(status, 0, sizeof *status);
  status->flags = EditOf(edit).IsDropPreferred(frame) ? editor_abi::kDropPreferred : 0;
  return 1;
}

// As with the frame status: the record is cleared, only maxFrames is filled from the edit, and the
// answer is always 1.
int32_t VELBRIN_CDECL FetchSystemInfo(editor_abi::EditHandle edit,
                                      editor_abi::SystemInfoRecord* info) {
  std::memset(info, 0, sizeof *info);
  info->maxFrames = EditOf(edit).maxFrames;
  return 1;
}

// The pointer is whatever Edit::SourcePicture gives for this frame and offset. Each call is passed
// straight through.
const uint8_t* VELBRIN_CDECL FetchSourceImage(editor_abi::EditHandle edit, int32_t frame,
                                              int32_t offset) {
  return EditOf(edit).SourcePicture(frame, offset);
}

// The GetLastError code captured right after LoadLibraryA becomes the reason in the CliError.
// Three load failures get words; any other code is shown by number, so 5 gives "Windows error 5".
std::string LoadFailure(DWORD code) {
  switch (code) {
    case ERROR_BAD_EXE_FORMAT:
      return "not a 32-bit Windows DLL";
    case ERROR_MOD_NOT_FOUND:
      return "it is not a DLL, or a DLL it needs is missing";
    case ERROR_DLL_INIT_FAILED:
      return "its start-up code failed";
    default:
      return "Windows error " + std::to_string(code);
  }
}

// Owns the loaded module and a copy of its filter table. Every callback is given &record_, whose
// hostServices points at services_, so the plug-in's service calls land in the Fetch functions
// above with this object's edit.
class Plugin final : public PluginBackend {
 public:
  // Loads the DLL and reads its FilterTable; throws CliError naming what is wrong.
  Plugin(const std::string& path, Edit& edit);
  ~Plugin() override;
  // Copying is deleted because record_.hostServices points into this object and the destructor
  // frees the module.
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;

  void Startup() override;
  void Shutdown() override;
  int32_t Send(uint32_t message, uint32_t wParam) override;
  int32_t PressKey(int32_t frame, uint32_t virtualKey, bool ctrl) override;
  void RestorePhases(const std::vector<uint8_t>& block) override;
  bool StorePhases(std::vector<uint8_t>* block) override;
  void Render(int32_t frame, uint8_t* output, int32_t width, int32_t height,
              bool topFirst) override;
  bool KeepForSave(int32_t saveIndex, int32_t frame, int32_t targetRate) override;

 private:
  // The edit handle is simply the Edit's address, which EditOf casts back.
  editor_abi::EditHandle Handle() { return &edit_; }

  void* module_ = nullptr;
  Edit& edit_;
  editor_abi::FilterTable record_{};  // the copy every callback gets
  editor_abi::HostServiceTable services_{};
  // Set by Startup and cleared by Shutdown, so the destructor calls shutdown only for a plug-in
  // that was started and not yet shut down.
  bool started_ = false;
};

Plugin::Plugin(const std::string& path, Edit& edit) : edit_(edit) {
  // Opening the file first separates a missing path from a load failure, so the message can say
  // "no such file".
  std::FILE* probe = std::fopen(path.c_str(), "rb");
  if (probe == nullptr) throw CliError("cannot open plug-in " + path + ": no such file");
  std::fclose(probe);
  // SetErrorMode keeps Windows from raising error dialog boxes during the load, so a failure comes
  // back as an error code. The caller's mode is restored straight after.
  const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  HMODULE module = LoadLibraryA(path.c_str());
  // Read immediately after the load, before any other call, so the load's own error code is the
  // one kept.
  const DWORD error = GetLastError();
  SetErrorMode(oldMode);
  if (module == nullptr) throw CliError("cannot load plug-in " + path + ": " + LoadFailure(error));
  module_ = module;
  // The export's type is known from the filter ABI; Win32 hands it out untyped.
  auto getTable = reinterpret_cast<editor_abi::GetFilterTableProc>(
      reinterpret_cast<void*>(GetProcAddress(module, "GetFilterTable")));
  if (getTable == nullptr) {
    // Each failure after the load frees the module itself, because a throwing constructor leaves
    // no object whose destructor would do it.
    FreeLibrary(module);
    throw CliError("plug-in " + path + " has no GetFilterTable export: not a filter plug-in");
  }
  const editor_abi::FilterTable* table = getTable();
  if (table == nullptr) {
    FreeLibrary(module);
    throw CliError("plug-in " + path + ": GetFilterTable returned no table");
  }
  // The table is copied, so setting hostServices below changes this copy only, never the table the
  // plug-in handed out.
  record_ = *table;
  // Each callback that the backend methods call is checked here, so they can invoke it later
  // without a null test. The first missing one, in this order, is named in the error.
  const struct {
    bool present;
    const char* name;
  } needed[] = {{record_.render != nullptr, "RenderFrame"},
                {record_.startup != nullptr, "Startup"},
                {record_.shutdown != nullptr, "Shutdown"},
                {record_.windowProc != nullptr, "window procedure"},
                {record_.keepFrameForSave != nullptr, "KeepFrameForSave"},
                {record_.restoreProjectData != nullptr, "RestoreProjectData"},
                {record_.storeProjectData != nullptr, "StoreProjectData"}};
  for (const auto& n : needed) {
    if (!n.present) {
      FreeLibrary(module);
      throw CliError("plug-in " + path + ": its filter table has no " + n.name + " callback");
    }
  }
  services_.fetchCurrentFrame = FetchCurrentFrame;
  services_.fetchFrameCount = FetchFrameCount;
  services_.fetchFrameStatus = FetchFrameStatus;
  services_.fetchSystemInfo = FetchSystemInfo;
  services_.fetchSourceImage = FetchSourceImage;
  record_.hostServices = &services_;
  // From here on, service calls made with a null handle answer from this edit.
  activeEdit = &edit_;
}

Plugin::~Plugin() {
  // A started plug-in is shut down before its module is freed, while its code is still loaded.
  if (started_) Shutdown();
  FreeLibrary(static_cast<HMODULE>(module_));
  activeEdit = nullptr;
}

void Plugin::Startup() {
  record_.startup(&record_);
  started_ = true;
}

void Plugin::Shutdown() {
  record_.shutdown(&record_);
  started_ = false;
}

int32_t Plugin::Send(uint32_t message, uint32_t wParam) {
  // Sent with a null window and an lParam of 0. The edit handle and the table copy are passed as
  // the last two arguments.
  return record_.windowProc(nullptr, message, wParam, 0, Handle(), &record_);
}

int32_t Plugin::PressKey(int32_t frame, uint32_t virtualKey, bool ctrl) {
  // The plug-in reads Ctrl with GetKeyState, which answers from this thread's key state.
  BYTE keys[256];
  // 0x80 is the pressed bit that GetKeyState reports. It is written to both VK_CONTROL and
  // VK_LCONTROL. currentFrame is set to the key's frame before MsgMainKeyDown goes out, and both
  // entries are cleared to 0 afterwards.
  GetKeyboardState(keys);
  const BYTE state = ctrl ? 0x80 : 0;
  keys[VK_CONTROL] = keys[VK_LCONTROL] = state;
  SetKeyboardState(keys);
  edit_.currentFrame = frame;
  const int32_t result = Send(editor_abi::MsgMainKeyDown, virtualKey);
  keys[VK_CONTROL] = keys[VK_LCONTROL] = 0;
  SetKeyboardState(keys);
  return result;
}

void Plugin::RestorePhases(const std::vector<uint8_t>& block) {
  // The whole block is passed along with its size cast to 32 bits.
  record_.restoreProjectData(&record_, Handle(), block.data(), static_cast<uint32_t>(block.size()));
}

bool Plugin::StorePhases(std::vector<uint8_t>* block) {
  // Two calls are made. The first, with a null buffer, asks only for the length; the second fills
  // a buffer of that size. A negative length gives an empty buffer. Success needs both calls to
  // succeed and the same length back: 60 asked for but 58 written returns false.
  int32_t length = 0;
  if (!record_.storeProjectData(&record_, Handle(), nullptr, &length)) return false;
  block->assign(static_cast<size_t>(length > 0 ? length : 0), 0);
  int32_t written = length;
  if (!record_.storeProjectData(&record_, Handle(), block->data(), &written)) return false;
  return written == length;
}

void Plugin::Render(int32_t frame, uint8_t* output, int32_t width, int32_t height, bool topFirst) {
  editor_abi::ProcessingRecord work{};
  // topFirst becomes kFieldOrderSwapped. Pitch equals width, so the plug-in writes rows with no
  // padding between them.
  work.flags = topFirst ? editor_abi::kFieldOrderSwapped : 0;
  work.output = output;
  work.width = width;
  work.height = height;
  work.pitch = width;
  work.frame = frame;
  work.edit = Handle();
  record_.render(&record_, &work);
}

bool Plugin::KeepForSave(int32_t saveIndex, int32_t frame, int32_t targetRate) {
  // Any nonzero answer counts as kept.
  return record_.keepFrameForSave(&record_, Handle(), saveIndex, frame, targetRate) != 0;
}

}  // namespace

std::unique_ptr<PluginBackend> OpenPlugin(const Options& options, Edit& edit) {
  // An empty path is refused before any load is tried.
  if (options.plugin.empty()) throw CliError("no plug-in given: use --plugin PATH");
  return std::make_unique<Plugin>(options.plugin, edit);
}

}  // namespace cli
