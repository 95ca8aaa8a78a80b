// The module's entry point. There is no C runtime to start: the module's state is all
// constant-initialised, and the table is created when the editor calls Startup.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE /*module*/, DWORD /*reason*/, LPVOID /*reserved*/) {
  return TRUE;
}
