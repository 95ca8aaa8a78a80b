// The plug-in as the editor drives it: loaded by path, its filter table read, and each
// callback called with a copy of that table whose service word leads to our own services.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/frame_window.h"
#include "host/host_abi.h"

namespace cli {

// What the services answer from: the edit the host holds open. Its address is the edit
// handle the plug-in is given.
struct Edit {
  const FrameWindow* window = nullptr;
  int32_t currentFrame = 0;
  int32_t frameCount = 0;  // frames read so far; the whole clip once the stream has ended
  int32_t maxFrames = 0;   // what the host reports as the most frames an edit can hold
  const std::vector<bool>* dropPreferred = nullptr;  // by frame; frames past its end are unmarked
  int64_t missedFetches = 0;  // pictures asked for that the window no longer held
};

class Plugin {
 public:
  // Loads the DLL and reads its FilterTable; throws CliError naming what is wrong.
  Plugin(const std::string& path, Edit& edit);
  ~Plugin();
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;

  std::string Name() const;

  void Startup();
  void Shutdown();
  // Sends a window message as the editor would; answers the plug-in's result.
  int32_t Send(uint32_t message, uint32_t wParam);
  // A key pressed in the main window at `frame`, with Ctrl held or not.
  int32_t PressKey(int32_t frame, uint32_t virtualKey, bool ctrl);
  void RestorePhases(const std::vector<uint8_t>& block);
  // Empty when the plug-in stores nothing (its table does not hold this edit's phases).
  bool StorePhases(std::vector<uint8_t>* block);
  void Render(int32_t frame, uint8_t* output, int32_t width, int32_t height, bool topFirst);
  bool KeepForSave(int32_t saveIndex, int32_t frame, int32_t targetRate);

 private:
  host::EditHandle Handle() { return &edit_; }

  void* module_ = nullptr;
  Edit& edit_;
  host::FilterTable record_{};  // the copy every callback gets
  host::HostServiceTable services_{};
  bool started_ = false;
};

}  // namespace cli
