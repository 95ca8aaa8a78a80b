/*
 * Heap-backed table storage: calloc supplies the promised zero fill, and free returns it.
 */
#include <cstdlib>

#include "table_storage.h"

namespace cadence {

uint8_t* AcquireTableStorage(int32_t bytes) {
  return static_cast<uint8_t*>(std::calloc(static_cast<size_t>(bytes), 1));
}

void ReturnTableStorage(uint8_t* storage) { std::free(storage); }

}  // namespace cadence
