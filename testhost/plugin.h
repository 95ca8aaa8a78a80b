// The plug-in as the editor holds it: the loaded module, its filter record, the copy of that
// record with the editor's services in it, and the callbacks called through that copy's slots.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host_layout.h"

namespace testhost {

// The callbacks as the editor calls them: C calling convention, 32-bit arguments.
using StartupFn = int32_t(__cdecl*)(const void* filter);
using ShutdownFn = int32_t(__cdecl*)(const void* filter);
using RenderFrameFn = int32_t(__cdecl*)(const void* filter, void* processing);
using KeepFrameForSaveFn = int32_t(__cdecl*)(const void* filter, uint32_t edit, int32_t saveIndex,
                                             int32_t frame, int32_t targetRate);
using RestoreProjectDataFn = int32_t(__cdecl*)(const void* filter, uint32_t edit, const void* block,
                                               uint32_t length);
using StoreProjectDataFn = int32_t(__cdecl*)(const void* filter, uint32_t edit, void* buffer,
                                             int32_t* length);
using AppendTitleStatusFn = int32_t(__cdecl*)(const void* filter, uint32_t edit, int32_t frame,
                                              char* title);
using HandleMessageFn = int32_t(__cdecl*)(uint32_t window, uint32_t message, uint32_t first,
                                          uint32_t second, uint32_t edit, const void* filter);
using GetFilterTableFn = const void*(__cdecl*)();

// The edit handle this editor hands in; the plug-in must pass it back unchanged.
constexpr uint32_t kEdit = 0x0ED17001;

struct LoadedPlugin {
  std::string path;
  HMODULE module = nullptr;
  const uint8_t* record = nullptr;                         // as GetFilterTable returned it
  uint8_t snapshot[filter_table::kBytes] = {};             // its bytes right after loading
  alignas(4) uint8_t hostCopy[filter_table::kBytes] = {};  // with the services at byte 96
};

extern LoadedPlugin plugin;

// Loads the module and takes its record; false with a message when that fails.
bool LoadPlugin(const std::string& path, std::string& error);
// FreeLibrary and LoadLibrary again: the module's state starts from scratch.
bool ReloadPlugin();

uint32_t WordAt(const void* record, uint32_t offset);

int32_t Startup();
int32_t Shutdown();
int32_t RenderFrame(uint32_t* processing);
int32_t KeepFrameForSave(uint32_t edit, int32_t saveIndex, int32_t frame, int32_t targetRate);
int32_t RestoreProjectData(uint32_t edit, const void* block, uint32_t length);
int32_t StoreProjectData(uint32_t edit, void* buffer, int32_t* length);
int32_t AppendTitleStatus(uint32_t edit, int32_t frame, char* title);
int32_t HandleMessage(uint32_t message, uint32_t first, uint32_t second = 0x2222,
                      uint32_t edit = kEdit);

// A fresh module state for a case: Shutdown, Startup with the editor's maximum set to
// `maxFrames`, the edit closed (tableInUse 0), every entry 0, no recorded call.
void StartSession(int32_t maxFrames = 4096);

// The table's first `count` entries through StoreProjectData. Renders a small frame first
// to set tableInUse, and leaves the recorded calls as they were.
std::vector<uint8_t> ReadTable(int32_t count = 4096);
// Whether the table is in use, as StoreProjectData with a null buffer shows it. A refusal
// must come before any service call and leave the length word alone. Recorded calls stay.
bool TableInUse();
// Replaces the first entries through RestoreProjectData, which also sets tableInUse.
void WriteTable(const std::vector<uint8_t>& entries);
// Entry i = i mod 5 for `count` entries.
std::vector<uint8_t> DefaultPattern(int32_t count = 4096);

// Checks after every case: the plug-in kept to its service slots and wrote into neither its
// own record nor the editor's copy.
void CheckRecordsAndServices();

}  // namespace testhost
