// The plug-in's one export: the filter table through which the editor reaches every callback.
// A program that links the filter table instead of loading the DLL calls it the same way.
#pragma once

#include "abi/editor_abi.h"

extern "C" editor_abi::FilterTable* VELBRIN_CDECL GetFilterTable();
