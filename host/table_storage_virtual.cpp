// The plug-in's table storage: committed pages, which the system hands out zero-filled.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include "cadence/table_storage.h"

namespace cadence {

uint8_t* AcquireTableStorage(int32_t bytes) {
  return static_cast<uint8_t*>(
      VirtualAlloc(nullptr, static_cast<SIZE_T>(bytes), MEM_COMMIT, PAGE_READWRITE));
}

void ReturnTableStorage(uint8_t* storage) { VirtualFree(storage, 0, MEM_RELEASE); }

}  // namespace cadence
