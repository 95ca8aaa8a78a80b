// The native back-end: the cadence logic linked into the program and driven through the same
// edit session as the DLL's callbacks and window procedure drive it, with the editor's services
// answered from the edit directly; the test that runs both back-ends over the same cases holds
// the two to the same bytes.
#include <cstdint>
#include <memory>
#include <vector>

#include "abi/editor_abi.h"
#include "cadence/edit_session.h"
#include "cadence/frame_image.h"
#include "cadence/save_selection.h"
#include "cli/cli_error.h"
#include "cli/plugin_backend.h"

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

// The editor's answers that the session asks for, from the edit; Ctrl as the key command
// being sent says.
class EditInput final : public cadence::EditorQueries {
 public:
  explicit EditInput(const Edit& edit, bool ctrlHeld = false) : edit_(edit), ctrlHeld_(ctrlHeld) {}
  int32_t CurrentFrame() override { return edit_.currentFrame; }
  bool CtrlHeld() override { return ctrlHeld_; }
  int32_t FrameCount() override { return edit_.frameCount; }

 private:
  const Edit& edit_;
  bool ctrlHeld_;
};

// One edit session, as the DLL holds one for its process; each run starts from the state the
// DLL is loaded in.
class LinkedPlugin final : public PluginBackend {
 public:
  explicit LinkedPlugin(Edit& edit) : edit_(edit) {}
  ~LinkedPlugin() override { session_.Shutdown(); }
  LinkedPlugin(const LinkedPlugin&) = delete;
  LinkedPlugin& operator=(const LinkedPlugin&) = delete;

  void Startup() override { session_.Startup(edit_.maxFrames); }
  void Shutdown() override { session_.Shutdown(); }

  int32_t Send(uint32_t message, uint32_t wParam) override {
    EditInput editor(edit_);
    return session_.HandleMessage(message, wParam, editor);
  }

  int32_t PressKey(int32_t frame, uint32_t virtualKey, bool ctrl) override {
    edit_.currentFrame = frame;
    EditInput editor(edit_, ctrl);
    return session_.HandleMessage(editor_abi::MsgMainKeyDown, virtualKey, editor);
  }

  void RestorePhases(const std::vector<uint8_t>& block) override {
    session_.RestoreProject(block.data(), static_cast<uint32_t>(block.size()));
  }

  bool StorePhases(std::vector<uint8_t>* block) override {
    EditInput editor(edit_);
    int32_t length = 0;
    if (!session_.StoreProject(editor, nullptr, &length)) return false;
    block->assign(static_cast<size_t>(length), 0);
    return session_.StoreProject(editor, block->data(), &length) &&
           length == static_cast<int32_t>(block->size());
  }

  void Render(int32_t frame, uint8_t* output, int32_t width, int32_t height,
              bool topFirst) override {
    EditSources sources(edit_);
    session_.RenderFrame({output, width, height, width}, frame, topFirst, sources);
  }

  bool KeepForSave(int32_t saveIndex, int32_t frame, int32_t targetRate) override {
    EditMarks marks(edit_);
    return session_.IsFrameKept(saveIndex, frame, targetRate, marks);
  }

 private:
  Edit& edit_;
  cadence::EditSession session_;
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
