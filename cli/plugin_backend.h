// The plug-in as the editor drives it, whichever way it is reached: through its filter table,
// which the Windows build has from the DLL loaded by path and the native build from the
// filter table linked in (cli/plugin_module.h). The run in between is the same, so the two
// give the same clip and the same stored phases.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cli/edit.h"
#include "cli/options.h"

namespace cli {

class PluginBackend {
 public:
  virtual ~PluginBackend() = default;

  // Start-up makes the phase table as large as the edit's capacity; shutdown gives it back.
  virtual void Startup() = 0;
  virtual void Shutdown() = 0;
  // A window message as the editor sends it; the plug-in's answer (1: render again).
  virtual int32_t Send(uint32_t message, uint32_t wParam) = 0;
  // A key pressed in the main window at `frame`, with Ctrl held or not.
  virtual int32_t PressKey(int32_t frame, uint32_t virtualKey, bool ctrl) = 0;
  virtual void RestorePhases(const std::vector<uint8_t>& block) = 0;
  // False when the plug-in stores nothing (its table does not hold this edit's phases).
  virtual bool StorePhases(std::vector<uint8_t>* block) = 0;
  // Fills `output`, rows of `width` 6-byte pixels, with the plug-in's picture of `frame`.
  virtual void Render(int32_t frame, uint8_t* output, int32_t width, int32_t height,
                      bool topFirst) = 0;
  virtual bool KeepForSave(int32_t saveIndex, int32_t frame, int32_t targetRate) = 0;
};

// The plug-in of this build, its services answering from `edit`. Throws CliError when the
// options do not suit this build (a plug-in is named or missing), the plug-in cannot be
// loaded or its filter table lacks a callback.
std::unique_ptr<PluginBackend> OpenPlugin(const Options& options, Edit& edit);

// The first line of the usage text: how this build is called.
extern const char kUsageLine[];

}  // namespace cli
