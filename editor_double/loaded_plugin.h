// The editor's side of the real plug-in, for 32-bit Windows programs that load the DLL by path
// and play the editor around it (the randomized sessions, the benchmarks): the module's filter
// table and the editor's copy of it, whose service slots lead to one EditorAnswers. The test
// host keeps a wiring of its own on purpose, since it checks these layouts against its own.
#pragma once

#include <cstdint>
#include <string>

#include "abi/editor_abi.h"

namespace editor_double {

// What the editor answers, with the edit handle as the 32-bit number it is. The services are
// plain functions, as the editor's are, so one object answers at a time: that of the plug-in
// loaded last.
class EditorAnswers {
 public:
  virtual int32_t CurrentFrame(uint32_t edit) = 0;
  virtual int32_t FrameCount(uint32_t edit) = 0;
  virtual void FrameStatus(uint32_t edit, int32_t frame, editor_abi::FrameStatusRecord* status) = 0;
  virtual void SystemInfo(uint32_t edit, editor_abi::SystemInfoRecord* info) = 0;
  virtual const uint8_t* SourceImage(uint32_t edit, int32_t frame, int32_t offset) = 0;

 protected:
  ~EditorAnswers() = default;
};

editor_abi::EditHandle HandleOf(uint32_t edit);

struct LoadedPlugin {
  editor_abi::FilterTable plugin;  // as GetFilterTable gave it, for its callbacks
  editor_abi::FilterTable record;  // the editor's copy, with its services, handed to each callback
};

// Loads the DLL at `path` and points the services of its record at `answers`, whose slots the
// plug-in has no business with stay null. False, with a line on standard error that starts
// with `program`, when the module or its filter table cannot be had.
bool LoadPlugin(const std::string& path, EditorAnswers& answers, const char* program,
                LoadedPlugin* loaded);

}  // namespace editor_double
