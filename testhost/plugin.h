// The plug-in as the editor holds it: the loaded module, its filter record, the copy of that
// record with the editor's services in it, and the callbacks called through that copy's slots.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "guarded_memory.h"
#include "host_layout.h"

namespace testhost {

// The edit handle this editor hands in; the plug-in must pass it back unchanged.
constexpr uint32_t kEdit = 0x0ED17001;

struct LoadedPlugin {
  std::string path;
  uint32_t base = 0;                            // where the module lies
  const uint8_t* record = nullptr;              // as GetFilterTable returned it
  uint8_t snapshot[filter_table::kBytes] = {};  // its bytes right after loading
  GuardedBytes hostCopy;                        // with the services at byte 96
};

extern LoadedPlugin plugin;

// Loads the module and takes its record; false with a message when that fails.
bool LoadPlugin(const std::string& path, std::string& error);
// Unloads and loads the module again: its state starts from scratch.
bool ReloadPlugin();
// Shutdown if a session is open, then the module and the editor's copy of its record go.
void UnloadPlugin();

uint32_t WordAt(const void* record, uint32_t offset);

// A processing record in editor memory, holding `words`: only the words the plug-in reads
// are granted, read-only.
GuardedBytes EditorProcessingRecord(const uint32_t* words);
// Renders `frame` into a picture of one pixel from source pictures of one pixel, enough to set
// tableInUse or to see which pictures the plug-in asks for. Returns RenderFrame's result.
int32_t RenderOnePixel(int32_t frame);

// The callbacks. What a case hands them is copied into editor memory that grants the plug-in
// what the editor grants and nothing more, and copied back after the call, so that a case
// can keep its own buffers in plain arrays and vectors.
int32_t Startup();
int32_t Shutdown();
// The record's words 0, 4, 12, 16, 20, 28 and 60, read-only; the picture at byte 4 must be
// editor memory already.
int32_t RenderFrame(uint32_t* processing);
int32_t KeepFrameForSave(uint32_t edit, int32_t saveIndex, int32_t frame, int32_t targetRate);
// Exactly `length` bytes of the block, read-only; a null block stays null.
int32_t RestoreProjectData(uint32_t edit, const void* block, uint32_t length);
// The whole buffer and the length word, write-only.
int32_t StoreProjectData(uint32_t edit, std::span<uint8_t> buffer, int32_t* length);
int32_t StoreProjectData(uint32_t edit, std::nullptr_t, int32_t* length);
// The title text and the room after it for the suffix, up to the buffer's end.
int32_t AppendTitleStatus(uint32_t edit, int32_t frame, std::span<char> title);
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
