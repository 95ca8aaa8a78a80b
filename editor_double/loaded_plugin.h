// The one loader of the real plug-in, for the 32-bit Windows programs that load the DLL by
// path and play the editor around it (velbrin-cli, the randomized sessions, the benchmarks):
// the module and the filter table it hands out. Each program puts its own services in its
// copy of that table; the test host keeps a loader of its own on purpose, since it checks
// these layouts against its own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "abi/editor_abi.h"

namespace editor_double {

// An edit handle is the editor's 32-bit number, which the plug-in hands back unchanged.
editor_abi::EditHandle HandleOf(uint32_t edit);
uint32_t EditOf(editor_abi::EditHandle edit);

class LoadedPlugin {
 public:
  // The DLL at `path` with its filter table; null, with one line that names the path and what
  // is wrong in `*error`, when the file is missing, cannot be loaded or is no filter plug-in.
  static std::unique_ptr<LoadedPlugin> Load(const std::string& path, std::string* error);
  ~LoadedPlugin();  // unloads the module
  LoadedPlugin(const LoadedPlugin&) = delete;
  LoadedPlugin& operator=(const LoadedPlugin&) = delete;

  // The table as GetFilterTable hands it out: its callbacks, and the record an editor copies.
  const editor_abi::FilterTable& Table() const { return table_; }

 private:
  LoadedPlugin(void* module, const editor_abi::FilterTable& table)
      : module_(module), table_(table) {}

  void* module_;
  const editor_abi::FilterTable& table_;
};

}  // namespace editor_double
