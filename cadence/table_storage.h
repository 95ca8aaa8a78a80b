// Where the phase table's bytes come from. The plug-in takes committed pages from the
// system; native builds take them from the heap. Each build links exactly one definition.
#pragma once

#include <cstdint>

namespace cadence {

// `bytes` zero-filled bytes, or null when they cannot be had. Called only with bytes > 0.
uint8_t* AcquireTableStorage(int32_t bytes);
// Gives back what AcquireTableStorage returned; never called with null.
void ReturnTableStorage(uint8_t* storage);

}  // namespace cadence
