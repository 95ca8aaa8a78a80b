// Where velbrin-cli's plug-in comes from: the native build links the plug-in's filter table,
// the Windows build loads the DLL by path. Either way the run calls the callbacks of that
// table with the editor's record, as the editor does.
#pragma once

#include <memory>

#include "abi/editor_abi.h"
#include "cli/options.h"

namespace cli {

class PluginModule {
 public:
  virtual ~PluginModule() = default;
  // The filter table as the plug-in hands it out.
  virtual const editor_abi::FilterTable& Table() const = 0;
  // Ctrl as the plug-in reads it while a key command arrives.
  virtual void HoldCtrl(bool held) = 0;
};

// The module this build was made with. Throws CliError when the options do not suit it (a
// plug-in is named or missing) or the plug-in cannot be loaded.
std::unique_ptr<PluginModule> OpenPluginModule(const Options& options);

}  // namespace cli
