// The two things the callbacks ask of the system rather than of the editor: the title's
// suffix written at the end of its text, and whether Ctrl is down. The plug-in asks Win32, as
// every filter in the editor does. A program that links the filter table on another system
// gets portable stand-ins, whose Ctrl key is held by the program that plays the editor.
#pragma once

#include <cstdint>

#if defined(_WIN32)

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace host {

// `format` with `value`, written where `title`'s text ends.
inline void AppendToTitle(char* title, const char* format, int value) {
  wsprintfA(title + lstrlenA(title), format, value);
}

// The top bit of the key state says the key is down.
inline bool CtrlHeld() { return GetKeyState(VK_CONTROL) < 0; }

}  // namespace host

#else

namespace host {

void AppendToTitle(char* title, const char* format, int value);
bool CtrlHeld();

// The keyboard of a program that has none: Ctrl is down from HoldCtrl(true) until
// HoldCtrl(false), for the thread that holds it, as Win32 keeps a key state per thread.
void HoldCtrl(bool held);

}  // namespace host

#endif
