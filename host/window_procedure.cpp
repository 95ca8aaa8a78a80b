#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include "cadence/phase_commands.h"
#include "cadence/phase_table.h"
#include "host/callbacks.h"
#include "host/host_abi.h"

namespace host {
namespace {

// The editing keys of the editor's main window and the command each runs at the current
// frame. With Ctrl held, a command also rewrites the frames before the current one.
struct KeyBinding {
  uint32_t key;
  void (*run)(int32_t currentFrame, bool ctrlHeld);
};

constexpr KeyBinding kKeyBindings[] = {
    {VK_HOME, [](int32_t f, bool ctrl) { cadence::RestartCycleAt(f, ctrl); }},
    {VK_INSERT, [](int32_t f, bool ctrl) { cadence::ShiftPhasesFrom(f, 1, ctrl); }},
    {VK_DELETE, [](int32_t f, bool ctrl) { cadence::ShiftPhasesFrom(f, 4, ctrl); }},
};

// Every message the filter acts on, with what it does and whether the editor should render
// the current frame again (1) or not (0). Any other message is answered with 0.
struct MessageHandler {
  uint32_t message;
  int32_t (*handle)(uint32_t wParam, EditHandle edit, const FilterTable& filter);
};

int32_t PressButton(uint32_t wParam, EditHandle /*edit*/, const FilterTable& /*filter*/) {
  // The high word carries the notification code, which any press may bring.
  if ((wParam & 0xFFFF) != ResetButtonId) return 0;
  cadence::ResetPhases();
  return 1;
}

// A new edit starts from the default pattern; phases kept in its project arrive afterwards.
int32_t OpenEdit(uint32_t /*wParam*/, EditHandle /*edit*/, const FilterTable& /*filter*/) {
  cadence::ResetPhases();
  return 0;
}

int32_t CloseEdit(uint32_t /*wParam*/, EditHandle /*edit*/, const FilterTable& /*filter*/) {
  cadence::tableInUse = 0;
  return 0;
}

int32_t PressKey(uint32_t key, EditHandle edit, const FilterTable& filter) {
  // Until the table holds the open edit's phases there is nothing to correct.
  if (cadence::tableInUse == 0) return 0;
  const int32_t currentFrame = filter.hostServices->fetchCurrentFrame(edit);
  for (const KeyBinding& binding : kKeyBindings) {
    if (binding.key != key) continue;
    binding.run(currentFrame, GetKeyState(VK_CONTROL) < 0);
    return 1;
  }
  return 0;
}

constexpr MessageHandler kMessageHandlers[] = {
    {WM_COMMAND, PressButton},
    {MsgEditOpened, OpenEdit},
    {MsgEditClosed, CloseEdit},
    {MsgMainKeyDown, PressKey},
};

}  // namespace

int32_t VELBRIN_CDECL HandleMessage(void* /*window*/, uint32_t message, uint32_t wParam,
                                    int32_t /*lParam*/, EditHandle edit, FilterTable* filter) {
  for (const MessageHandler& handler : kMessageHandlers)
    if (handler.message == message) return handler.handle(wParam, edit, *filter);
  return 0;
}

}  // namespace host
