// The entry points whose addresses the filter table hands the editor. Each reads the editor's
// record, makes one call of the module's edit session and writes the result back.
#pragma once

#include <cstdint>

#include "abi/editor_abi.h"
#include "cadence/edit_session.h"

namespace host {

// The module's one edit session: constant-initialised, so there is nothing to construct when
// the editor loads the module. The editor never runs two callbacks at once.
extern constinit cadence::EditSession session;

// The editor's answers that the session asks for, straight from its services, whose table is
// looked up only when a question is put; Ctrl from the keyboard state of the thread that
// delivers the message.
class EditorInput final : public cadence::EditorQueries {
 public:
  EditorInput(const editor_abi::FilterTable& filter, editor_abi::EditHandle edit)
      : filter_(filter), edit_(edit) {}

  int32_t CurrentFrame() override;
  bool CtrlHeld() override;
  int32_t FrameCount() override;

 private:
  const editor_abi::FilterTable& filter_;
  editor_abi::EditHandle edit_;
};

int32_t VELBRIN_CDECL Startup(editor_abi::FilterTable* filter);
int32_t VELBRIN_CDECL Shutdown(editor_abi::FilterTable* filter);
int32_t VELBRIN_CDECL RenderFrame(editor_abi::FilterTable* filter,
                                  editor_abi::ProcessingRecord* work);
int32_t VELBRIN_CDECL KeepFrameForSave(editor_abi::FilterTable* filter, editor_abi::EditHandle edit,
                                       int32_t saveIndex, int32_t frame, int32_t targetRate);
int32_t VELBRIN_CDECL RestoreProjectData(editor_abi::FilterTable* filter,
                                         editor_abi::EditHandle edit, const uint8_t* block,
                                         uint32_t length);
int32_t VELBRIN_CDECL StoreProjectData(editor_abi::FilterTable* filter, editor_abi::EditHandle edit,
                                       uint8_t* block, int32_t* length);
int32_t VELBRIN_CDECL AppendTitleStatus(editor_abi::FilterTable* filter,
                                        editor_abi::EditHandle edit, int32_t frame, char* title);

// The window procedure: the push button, the editor's edit notifications and the editing
// keys of its main window. 1 asks the editor to render the current frame again.
int32_t VELBRIN_CDECL HandleMessage(void* window, uint32_t message, uint32_t wParam, int32_t lParam,
                                    editor_abi::EditHandle edit, editor_abi::FilterTable* filter);

}  // namespace host
