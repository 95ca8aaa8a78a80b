#include "editor_double/loaded_plugin.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdio>

namespace editor_double {
namespace {

EditorAnswers* answering = nullptr;

uint32_t EditOf(editor_abi::EditHandle edit) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(edit));
}

int32_t VELBRIN_CDECL CurrentFrameService(editor_abi::EditHandle edit) {
  return answering->CurrentFrame(EditOf(edit));
}
int32_t VELBRIN_CDECL FrameCountService(editor_abi::EditHandle edit) {
  return answering->FrameCount(EditOf(edit));
}
int32_t VELBRIN_CDECL FrameStatusService(editor_abi::EditHandle edit, int32_t frame,
                                         editor_abi::FrameStatusRecord* status) {
  answering->FrameStatus(EditOf(edit), frame, status);
  return 1;
}
int32_t VELBRIN_CDECL SystemInfoService(editor_abi::EditHandle edit,
                                        editor_abi::SystemInfoRecord* info) {
  answering->SystemInfo(EditOf(edit), info);
  return 1;
}
const uint8_t* VELBRIN_CDECL SourceImageService(editor_abi::EditHandle edit, int32_t frame,
                                                int32_t offset) {
  return answering->SourceImage(EditOf(edit), frame, offset);
}

editor_abi::HostServiceTable MakeServices() {
  editor_abi::HostServiceTable services{};
  services.fetchCurrentFrame = CurrentFrameService;
  services.fetchFrameCount = FrameCountService;
  services.fetchFrameStatus = FrameStatusService;
  services.fetchSystemInfo = SystemInfoService;
  services.fetchSourceImage = SourceImageService;
  return services;
}
const editor_abi::HostServiceTable services = MakeServices();

}  // namespace

editor_abi::EditHandle HandleOf(uint32_t edit) {
  return reinterpret_cast<editor_abi::EditHandle>(static_cast<uintptr_t>(edit));
}

bool LoadPlugin(const std::string& path, EditorAnswers& answers, const char* program,
                LoadedPlugin* loaded) {
  const HMODULE module = LoadLibraryA(path.c_str());
  if (module == nullptr) {
    std::fprintf(stderr, "%s: cannot load %s (error %lu)\n", program, path.c_str(),
                 static_cast<unsigned long>(GetLastError()));
    return false;
  }
  const auto get = reinterpret_cast<editor_abi::GetFilterTableProc>(
      reinterpret_cast<void*>(GetProcAddress(module, "GetFilterTable")));
  const editor_abi::FilterTable* table = get != nullptr ? get() : nullptr;
  if (table == nullptr) {
    std::fprintf(stderr, "%s: %s has no filter table\n", program, path.c_str());
    FreeLibrary(module);
    return false;
  }
  answering = &answers;
  loaded->plugin = *table;
  loaded->record = loaded->plugin;
  loaded->record.hostServices = &services;
  return true;
}

}  // namespace editor_double
