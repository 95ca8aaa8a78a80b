// The native back-end: the cadence logic linked into the program and driven the way the DLL's
// callbacks and window procedure drive it, with the editor's services answered from the edit
// directly. Each rule about the table being in use is kept as the DLL keeps it; the test that
// runs both back-ends over the same cases holds the two to the same bytes.
#include <cstdint>
#include <memory>
#include <vector>

#include "cadence/frame_image.h"
#include "cadence/frame_reconstruction.h"
#include "cadence/phase_commands.h"
#include "cadence/phase_table.h"
#include "cadence/save_selection.h"
#include "cli/cli_error.h"
#include "cli/plugin_backend.h"
#include "host/host_abi.h"

namespace cli {

const char kUsageLine[] =
    "usage: velbrin-cli [options]   (the plug-in's logic is built in: no --plugin)";

namespace {

class EditSources final : public cadence::SourceFrameProvider {
 public:
  explicit EditSources(Edit& edit) : edit_(edit) {}
  const uint8_t* PictureAt(int32_t frame, int32_t offset) override {
    return edit_.SourcePicture(frame, offset);
  }

 private:
  Edit& edit_;
};

class EditMarks final : public cadence::FrameMarkProvider {
 public:
  explicit EditMarks(const Edit& edit) : edit_(edit) {}
  bool IsDropPreferred(int32_t frame) override { return edit_.IsDropPreferred(frame); }

 private:
  const Edit& edit_;
};

// The cadence logic keeps one table for the whole program, as the DLL does for its process,
// so there is one of these at a time.
class LinkedPlugin final : public PluginBackend {
 public:
  explicit LinkedPlugin(Edit& edit) : edit_(edit) {
    // A DLL starts with its table released and not in use when it is loaded; so does each
    // run of the linked logic.
    cadence::ReleasePhases();
    cadence::tableInUse = 0;
  }
  ~LinkedPlugin() override {
    if (started_) Shutdown();
  }
  LinkedPlugin(const LinkedPlugin&) = delete;
  LinkedPlugin& operator=(const LinkedPlugin&) = delete;

  void Startup() override {
    cadence::AllocatePhases(edit_.maxFrames);
    started_ = true;
  }

  void Shutdown() override {
    cadence::ReleasePhases();
    started_ = false;
  }

  int32_t Send(uint32_t message, uint32_t wParam) override {
    switch (message) {
      case WM_COMMAND:
        // The high word carries the notification code, which any press may bring.
        if ((wParam & 0xFFFF) != host::ResetButtonId) return 0;
        cadence::ResetPhases();
        return 1;
      case host::MsgEditOpened:
        cadence::ResetPhases();
        return 0;
      case host::MsgEditClosed:
        cadence::tableInUse = 0;
        return 0;
      case host::MsgMainKeyDown:
        return KeyDown(wParam);
      default:
        return 0;
    }
  }

  int32_t PressKey(int32_t frame, uint32_t virtualKey, bool ctrl) override {
    edit_.currentFrame = frame;
    ctrlHeld_ = ctrl;
    const int32_t result = Send(host::MsgMainKeyDown, virtualKey);
    ctrlHeld_ = false;
    return result;
  }

  void RestorePhases(const std::vector<uint8_t>& block) override {
    cadence::RestorePhases(block.data(), static_cast<uint32_t>(block.size()));
  }

  bool StorePhases(std::vector<uint8_t>* block) override {
    // Only the open edit's phases are worth saving.
    if (cadence::tableInUse == 0) return false;
    const int32_t length = cadence::StorePhases(edit_.frameCount, nullptr);
    block->assign(static_cast<size_t>(length > 0 ? length : 0), 0);
    return cadence::StorePhases(edit_.frameCount, block->data()) == length;
  }

  void Render(int32_t frame, uint8_t* output, int32_t width, int32_t height,
              bool topFirst) override {
    cadence::tableInUse = 1;
    EditSources sources(edit_);
    cadence::ReconstructFrame({output, width, height, width}, frame, topFirst, sources);
  }

  bool KeepForSave(int32_t saveIndex, int32_t frame, int32_t targetRate) override {
    EditMarks marks(edit_);
    return cadence::IsFrameKept(saveIndex, frame, targetRate, marks);
  }

 private:
  int32_t KeyDown(uint32_t key) {
    // Until the table holds the open edit's phases there is nothing to correct.
    if (cadence::tableInUse == 0) return 0;
    const int32_t frame = edit_.currentFrame;
    switch (key) {
      case VK_HOME:
        cadence::RestartCycleAt(frame, ctrlHeld_);
        return 1;
      case VK_INSERT:
        cadence::ShiftPhasesFrom(frame, 1, ctrlHeld_);
        return 1;
      case VK_DELETE:
        cadence::ShiftPhasesFrom(frame, 4, ctrlHeld_);
        return 1;
      default:
        return 0;
    }
  }

  Edit& edit_;
  bool ctrlHeld_ = false;  // the Ctrl key's state while a key command is sent
  bool started_ = false;
};

}  // namespace

std::unique_ptr<PluginBackend> OpenPlugin(const Options& options, Edit& edit) {
  if (!options.plugin.empty()) {
    throw CliError("this velbrin-cli has the plug-in's logic built in and loads no plug-in: " +
                   std::string("--plugin is for the Windows build"));
  }
  return std::make_unique<LinkedPlugin>(edit);
}

}  // namespace cli
