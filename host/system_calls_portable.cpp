#include <cstdio>
#include <cstring>

#include "host/system_calls.h"

namespace host {
namespace {

thread_local bool ctrlDown = false;

}  // namespace

void AppendToTitle(char* title, const char* format, int value) {
  // The editor leaves room for the suffix after its text; the format is the callbacks' own.
  std::sprintf(title + std::strlen(title), format, value);
}

bool CtrlHeld() { return ctrlDown; }

void HoldCtrl(bool held) { ctrlDown = held; }

}  // namespace host
