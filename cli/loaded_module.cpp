// The Windows build's plug-in: the DLL loaded by path. It reads Ctrl with GetKeyState, which
// answers from this thread's key state.
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <memory>
#include <string>

#include "cli/cli_error.h"
#include "cli/plugin_backend.h"
#include "cli/plugin_module.h"
#include "editor_double/loaded_plugin.h"

namespace cli {

const char kUsageLine[] = "usage: velbrin-cli --plugin Velbrin.qvf [options]";

namespace {

class LoadedModule final : public PluginModule {
 public:
  explicit LoadedModule(std::unique_ptr<editor_double::LoadedPlugin> dll) : dll_(std::move(dll)) {}

  const editor_abi::FilterTable& Table() const override { return dll_->Table(); }

  void HoldCtrl(bool held) override {
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_CONTROL] = keys[VK_LCONTROL] = held ? 0x80 : 0;
    SetKeyboardState(keys);
  }

 private:
  std::unique_ptr<editor_double::LoadedPlugin> dll_;
};

}  // namespace

std::unique_ptr<PluginModule> OpenPluginModule(const Options& options) {
  if (options.plugin.empty()) throw CliError("no plug-in given: use --plugin PATH");
  std::string error;
  auto dll = editor_double::LoadedPlugin::Load(options.plugin, &error);
  if (dll == nullptr) throw CliError(error);
  return std::make_unique<LoadedModule>(std::move(dll));
}

}  // namespace cli
