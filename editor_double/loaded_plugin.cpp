/*
 * Loads the filter plug-in DLL and takes its filter table. Load checks in turn that the file
 * opens, that Windows loads it, that it exports GetFilterTable and that this returns a table, and
 * it frees the module on each later failure. table_ is bound by reference to memory the plug-in
 * returned, so it stays usable only until the destructor unloads the module.
 */
#include "editor_double/loaded_plugin.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdio>

namespace editor_double {
namespace {

// Turns the last error of a failed LoadLibraryA into the reason the message gives; any code not
// listed is shown by number.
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

}  // namespace

editor_abi::EditHandle HandleOf(uint32_t edit) {
  // Widening through uintptr_t keeps the number intact, so EditOf(HandleOf(n)) gives n back.
  return reinterpret_cast<editor_abi::EditHandle>(static_cast<uintptr_t>(edit));
}

uint32_t EditOf(editor_abi::EditHandle edit) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(edit));
}

std::unique_ptr<LoadedPlugin> LoadedPlugin::Load(const std::string& path, std::string* error) {
  std::FILE* probe = std::fopen(path.c_str(), "rb");
  if (probe == nullptr) {
    *error = "cannot open plug-in " + path + ": no such file";
    return nullptr;
  }
  std::fclose(probe);
  // A plug-in that cannot be loaded is reported here, not in a box that waits for a click.
  const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  const HMODULE module = LoadLibraryA(path.c_str());
  // Taken before the second SetErrorMode call, so that no call comes between the load and the
  // reading of its error.
  const DWORD code = GetLastError();
  SetErrorMode(oldMode);
  if (module == nullptr) {
    *error = "cannot load plug-in " + path + ": " + LoadFailure(code);
    return nullptr;
  }
  // The export's type is known from the filter ABI; Win32 hands it out untyped.
  const auto getTable = reinterpret_cast<editor_abi::GetFilterTableProc>(
      reinterpret_cast<void*>(GetProcAddress(module, "GetFilterTable")));
  if (getTable == nullptr) {
    FreeLibrary(module);
    *error = "plug-in " + path + " has no GetFilterTable export: not a filter plug-in";
    return nullptr;
  }
  const editor_abi::FilterTable* table = getTable();
  if (table == nullptr) {
    FreeLibrary(module);
    *error = "plug-in " + path + ": GetFilterTable returned no table";
    return nullptr;
  }
  return std::unique_ptr<LoadedPlugin>(new LoadedPlugin(module, *table));
}

LoadedPlugin::~LoadedPlugin() { FreeLibrary(static_cast<HMODULE>(module_)); }

}  // namespace editor_double
