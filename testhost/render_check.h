// Renders one frame into a picture fenced by canary bytes and an inaccessible page, and checks
// every byte of it, the source pictures asked for and the processing record.
#pragma once

#include <cstdint>
#include <string>

namespace testhost {

enum class Build { kPassThrough, kWoven };

struct RenderShape {
  int32_t width = 5;
  int32_t height = 7;
  int32_t pitch = 8;       // pixels; the bytes past width hold canaries
  int32_t canaryRows = 2;  // rows past height, then the inaccessible page
};

// What the frame must give: a woven frame asks for offsets -1 then 0 and takes its even rows
// from the previous picture (the current one when the field order is swapped); a frame passed
// through asks only for offset 0.
void RenderAndCheck(int32_t frame, Build expected, bool fieldOrderSwapped = false,
                    const RenderShape& shape = {}, const std::string& label = "");

// How the plug-in built `frame`, judged by the pictures it asked for.
Build ObservedBuild(int32_t frame);

}  // namespace testhost
