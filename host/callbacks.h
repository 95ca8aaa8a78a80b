// The entry points whose addresses the filter table hands the editor. Each takes the
// editor's arguments, calls one cadence operation and answers 1 or 0.
#pragma once

#include <cstdint>

#include "host/host_abi.h"

namespace host {

int32_t VELBRIN_CDECL Startup(FilterTable* filter);
int32_t VELBRIN_CDECL Shutdown(FilterTable* filter);
int32_t VELBRIN_CDECL RenderFrame(FilterTable* filter, ProcessingRecord* work);
int32_t VELBRIN_CDECL KeepFrameForSave(FilterTable* filter, EditHandle edit, int32_t saveIndex,
                                       int32_t frame, int32_t targetRate);
int32_t VELBRIN_CDECL RestoreProjectData(FilterTable* filter, EditHandle edit, const uint8_t* block,
                                         uint32_t length);
int32_t VELBRIN_CDECL StoreProjectData(FilterTable* filter, EditHandle edit, uint8_t* block,
                                       int32_t* length);
int32_t VELBRIN_CDECL AppendTitleStatus(FilterTable* filter, EditHandle edit, int32_t frame,
                                        char* title);

// The window procedure: the push button, the editor's edit notifications and the editing
// keys of its main window. 1 asks the editor to render the current frame again.
int32_t VELBRIN_CDECL HandleMessage(void* window, uint32_t message, uint32_t wParam, int32_t lParam,
                                    EditHandle edit, FilterTable* filter);

}  // namespace host
