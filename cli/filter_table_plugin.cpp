// The plug-in driven through its filter table, whichever way the table was had: each callback
// is called with the editor's copy of the table, whose service word leads to services that
// answer from the edit. The run is the same for the DLL and for the linked table, so the two
// give the same clip and the same stored phases.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "abi/editor_abi.h"
#include "cli/cli_error.h"
#include "cli/plugin_backend.h"
#include "cli/plugin_module.h"

namespace cli {
namespace {

// The edit handle the plug-in is given is the edit itself. System information is the
// editor's, not an edit's, and the plug-in asks for it without a handle, so it is the one
// answer kept outside the edit: set when a plug-in is opened, before its start-up asks.
editor_abi::SystemInfoRecord systemInfo{};

Edit& EditOf(editor_abi::EditHandle handle) { return *static_cast<Edit*>(handle); }

int32_t VELBRIN_CDECL FetchCurrentFrame(editor_abi::EditHandle edit) {
  return EditOf(edit).currentFrame;
}

int32_t VELBRIN_CDECL FetchFrameCount(editor_abi::EditHandle edit) {
  return EditOf(edit).frameCount;
}

int32_t VELBRIN_CDECL FetchFrameStatus(editor_abi::EditHandle edit, int32_t frame,
                                       editor_abi::FrameStatusRecord* status) {
  std::memset(status, 0, sizeof *status);
  status->flags = EditOf(edit).IsDropPreferred(frame) ? editor_abi::kDropPreferred : 0;
  return 1;
}

int32_t VELBRIN_CDECL FetchSystemInfo(editor_abi::EditHandle /*edit*/,
                                      editor_abi::SystemInfoRecord* info) {
  *info = systemInfo;
  return 1;
}

const uint8_t* VELBRIN_CDECL FetchSourceImage(editor_abi::EditHandle edit, int32_t frame,
                                              int32_t offset) {
  return EditOf(edit).SourcePicture(frame, offset);
}

constexpr editor_abi::HostServiceTable MakeServices() {
  editor_abi::HostServiceTable services{};
  services.fetchCurrentFrame = FetchCurrentFrame;
  services.fetchFrameCount = FetchFrameCount;
  services.fetchFrameStatus = FetchFrameStatus;
  services.fetchSystemInfo = FetchSystemInfo;
  services.fetchSourceImage = FetchSourceImage;
  return services;
}
constexpr editor_abi::HostServiceTable kServices = MakeServices();

class FilterTablePlugin final : public PluginBackend {
 public:
  // Throws CliError when the table lacks a callback the run calls.
  FilterTablePlugin(std::unique_ptr<PluginModule> module, const std::string& name, Edit& edit);
  ~FilterTablePlugin() override;
  FilterTablePlugin(const FilterTablePlugin&) = delete;
  FilterTablePlugin& operator=(const FilterTablePlugin&) = delete;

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
  editor_abi::EditHandle Handle() { return &edit_; }

  std::unique_ptr<PluginModule> module_;
  Edit& edit_;
  editor_abi::FilterTable record_;  // the copy every callback gets
  bool started_ = false;
};

FilterTablePlugin::FilterTablePlugin(std::unique_ptr<PluginModule> module, const std::string& name,
                                     Edit& edit)
    : module_(std::move(module)), edit_(edit), record_(module_->Table()) {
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
      throw CliError("plug-in " + name + ": its filter table has no " + n.name + " callback");
    }
  }
  record_.hostServices = &kServices;
  systemInfo = {};
  systemInfo.maxFrames = edit_.maxFrames;
}

// The editor closes the edit and stops the filter before it lets the module go; a table
// linked into the program is then as a freshly loaded DLL would be, for the next plug-in
// opened in the same process.
FilterTablePlugin::~FilterTablePlugin() {
  Send(editor_abi::MsgEditClosed, 0);
  if (started_) Shutdown();
}

void FilterTablePlugin::Startup() {
  record_.startup(&record_);
  started_ = true;
}

void FilterTablePlugin::Shutdown() {
  record_.shutdown(&record_);
  started_ = false;
}

int32_t FilterTablePlugin::Send(uint32_t message, uint32_t wParam) {
  return record_.windowProc(nullptr, message, wParam, 0, Handle(), &record_);
}

int32_t FilterTablePlugin::PressKey(int32_t frame, uint32_t virtualKey, bool ctrl) {
  module_->HoldCtrl(ctrl);
  edit_.currentFrame = frame;
  const int32_t result = Send(editor_abi::MsgMainKeyDown, virtualKey);
  module_->HoldCtrl(false);
  return result;
}

void FilterTablePlugin::RestorePhases(const std::vector<uint8_t>& block) {
  record_.restoreProjectData(&record_, Handle(), block.data(), static_cast<uint32_t>(block.size()));
}

bool FilterTablePlugin::StorePhases(std::vector<uint8_t>* block) {
  int32_t length = 0;
  if (!record_.storeProjectData(&record_, Handle(), nullptr, &length)) return false;
  block->assign(static_cast<size_t>(length > 0 ? length : 0), 0);
  int32_t written = length;
  if (!record_.storeProjectData(&record_, Handle(), block->data(), &written)) return false;
  return written == length;
}

void FilterTablePlugin::Render(int32_t frame, uint8_t* output, int32_t width, int32_t height,
                               bool topFirst) {
  editor_abi::ProcessingRecord work{};
  work.flags = topFirst ? editor_abi::kFieldOrderSwapped : 0;
  work.output = output;
  work.width = width;
  work.height = height;
  work.pitch = width;
  work.frame = frame;
  work.edit = Handle();
  record_.render(&record_, &work);
}

bool FilterTablePlugin::KeepForSave(int32_t saveIndex, int32_t frame, int32_t targetRate) {
  return record_.keepFrameForSave(&record_, Handle(), saveIndex, frame, targetRate) != 0;
}

}  // namespace

std::unique_ptr<PluginBackend> OpenPlugin(const Options& options, Edit& edit) {
  return std::make_unique<FilterTablePlugin>(OpenPluginModule(options), options.plugin, edit);
}

}  // namespace cli
