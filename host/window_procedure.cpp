/*
 * Each message reaches the module's edit session together with an EditorInput built over the
 * editor's handle, which answers from the service table or the system's Ctrl state.
 */
#include "abi/editor_abi.h"
#include "host/callbacks.h"
#include "host/system_calls.h"

namespace host {

int32_t EditorInput::CurrentFrame() { return filter_.hostServices->fetchCurrentFrame(edit_); }

// Qualified because an unqualified CtrlHeld here would name this member and call itself.
bool EditorInput::CtrlHeld() { return host::CtrlHeld(); }

int32_t EditorInput::FrameCount() { return filter_.hostServices->fetchFrameCount(edit_); }

int32_t VELBRIN_CDECL HandleMessage(void* /*window*/, uint32_t message, uint32_t wParam,
                                    int32_t /*lParam*/, editor_abi::EditHandle edit,
                                    editor_abi::FilterTable* filter) {
  EditorInput editor(*filter, edit);
  return session.HandleMessage(message, wParam, editor);
}

}  // namespace host
