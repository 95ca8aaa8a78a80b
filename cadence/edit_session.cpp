#include "edit_session.h"

#include "abi/editor_abi.h"
#include "cycle.h"
#include "phase_commands.h"

namespace cadence {
namespace {

// The editing keys of the host's main window and the command each runs at the current
// frame. With Ctrl held, a command also rewrites the frames before the current one.
struct KeyBinding {
  uint32_t key;
  void (*run)(PhaseTable& phases, int32_t currentFrame, bool ctrlHeld);
};

constexpr KeyBinding kKeyBindings[] = {
    {VK_HOME, [](PhaseTable& t, int32_t f, bool ctrl) { RestartCycleAt(t, f, ctrl); }},
    {VK_INSERT,
     [](PhaseTable& t, int32_t f, bool ctrl) { ShiftPhasesFrom(t, f, kStepForward, ctrl); }},
    {VK_DELETE,
     [](PhaseTable& t, int32_t f, bool ctrl) { ShiftPhasesFrom(t, f, kStepBack, ctrl); }},
};

}  // namespace

int32_t EditSession::HandleMessage(uint32_t message, uint32_t wParam, EditorQueries& editor) {
  switch (message) {
    case WM_COMMAND:
      // The high word carries the notification code, which any press may bring. The button
      // works whatever the edit's state.
      if ((wParam & 0xFFFF) != editor_abi::ResetButtonId) return 0;
      phases_.Reset();
      return 1;
    case editor_abi::MsgEditOpened:
      OpenEdit();
      return 0;
    case editor_abi::MsgEditClosed:
      CloseEdit();
      return 0;
    case editor_abi::MsgMainKeyDown: {
      if (!KeysAct()) return 0;
      // The host is asked for the current frame before the key is looked at, the Ctrl key
      // only for a key that runs a command.
      const int32_t currentFrame = editor.CurrentFrame();
      for (const KeyBinding& binding : kKeyBindings) {
        if (binding.key != wParam) continue;
        binding.run(phases_, currentFrame, editor.CtrlHeld());
        return 1;
      }
      return 0;
    }
    default:
      return 0;
  }
}

}  // namespace cadence
