// The native build's plug-in: the filter table, callbacks and window procedure linked into
// the program, with the portable keyboard of the callbacks' system calls.
#include <memory>
#include <string>

#include "cli/cli_error.h"
#include "cli/plugin_backend.h"
#include "cli/plugin_module.h"
#include "host/filter_table.h"
#include "host/system_calls.h"

namespace cli {

const char kUsageLine[] =
    "usage: velbrin-cli [options]   (the plug-in's logic is built in: no --plugin)";

namespace {

class LinkedModule final : public PluginModule {
 public:
  const editor_abi::FilterTable& Table() const override { return *GetFilterTable(); }
  void HoldCtrl(bool held) override { host::HoldCtrl(held); }
};

}  // namespace

std::unique_ptr<PluginModule> OpenPluginModule(const Options& options) {
  if (!options.plugin.empty()) {
    throw CliError("this velbrin-cli has the plug-in's logic built in and loads no plug-in: " +
                   std::string("--plugin is for the Windows build"));
  }
  return std::make_unique<LinkedModule>();
}

}  // namespace cli
