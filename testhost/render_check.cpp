/*
 * Checks one rendered frame and how the plug-in chose to build a frame. RenderAndCheck sizes the
 * output from a RenderShape, fills it with canaries and limits the source rows the fake host
 * serves to those the expected build may read. It fills the processing record with a distinct
 * canary word per slot and calls RenderFrame. It then checks that the record came back unchanged,
 * that the fetches match the build, and that each output byte matches SourceByte or stays a
 * canary. ObservedBuild sorts a frame into woven or passed through by how many source pictures a
 * one-pixel render fetched.
 */
#include "render_check.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "fake_host.h"
#include "guarded_memory.h"
#include "harness.h"
#include "host_layout.h"
#include "plugin.h"

namespace testhost {
namespace {

// The canary fills every output byte outside the picture's width and height.
constexpr uint8_t kCanary = 0xCD;

// Every word the plug-in must leave alone holds a value of its own.
constexpr uint32_t CanaryWord(uint32_t index) { return 0xC0DE0000u | index; }

}  // namespace

void RenderAndCheck(int32_t frame, Build expected, bool fieldOrderSwapped, const RenderShape& shape,
                    const std::string& label) {
  const std::string where = label.empty() ? "frame " + std::to_string(frame) : label;
  const size_t rowBytes = static_cast<size_t>(std::max(shape.width, 0) * kBytesPerPixel);
  const size_t stride = static_cast<size_t>(shape.pitch * kBytesPerPixel);
  const size_t rows =
      static_cast<size_t>(std::max(shape.height, 0)) + static_cast<size_t>(shape.canaryRows);
  // With canary rows the buffer holds whole strides. Without them it ends at the last row's last
  // pixel, so one byte past the picture meets the inaccessible page. For example, {5, 6, 5, 0}
  // gives 5 strides plus one row.
  const size_t size = rows == 0              ? 0
                      : shape.canaryRows > 0 ? rows * stride
                                             : (rows - 1) * stride + rowBytes;
  GuardedBytes out(size, kCanary, "output picture");
  out.Grant(PictureRows(shape.width, shape.height, shape.pitch, Rows::kAll, Access::kWrite));

  // Of the source pictures only the rows this build takes may be read.
  fakeHost.sourceShape = {shape.width, shape.height, shape.pitch};
  const bool woven = expected == Build::kWoven;
  // A woven frame with the field order swapped may read only the odd rows of the previous picture
  // and the even rows of the current one; a frame passed through may not read the previous picture
  // at all.
  fakeHost.previousRows = !woven ? Rows::kNone : fieldOrderSwapped ? Rows::kOdd : Rows::kEven;
  fakeHost.currentRows = !woven ? Rows::kAll : fieldOrderSwapped ? Rows::kEven : Rows::kOdd;
  uint32_t processing[processing_record::kWords];
  for (uint32_t i = 0; i < processing_record::kWords; ++i) processing[i] = CanaryWord(i);
  using namespace processing_record;
  // Only the field-order bit is set or cleared, so every other flag bit keeps its canary value.
  processing[kFlags / 4] =
      fieldOrderSwapped ? CanaryWord(0) | kFieldOrderSwapped : CanaryWord(0) & ~kFieldOrderSwapped;
  processing[kPicture / 4] = Address(out.data());
  processing[kWidth / 4] = static_cast<uint32_t>(shape.width);
  processing[kHeight / 4] = static_cast<uint32_t>(shape.height);
  processing[kPitch / 4] = static_cast<uint32_t>(shape.pitch);
  processing[kFrameNumber / 4] = static_cast<uint32_t>(frame);
  processing[kEditHandle / 4] = kEdit;
  uint32_t before[kWords];
  std::memcpy(before, processing, sizeof before);

  ForgetCalls();
  CheckEq(RenderFrame(processing), 1, where + ": RenderFrame result");
  // The source rows are widened again, so later calls outside this check are not limited.
  fakeHost.previousRows = Rows::kAll;
  fakeHost.currentRows = Rows::kAll;

  if (std::memcmp(before, processing, sizeof before) != 0)
    for (uint32_t i = 0; i < kWords; ++i)
      if (before[i] != processing[i])
        Fail(where + ": RenderFrame wrote byte " + std::to_string(i * 4) +
             " of the processing record");

  const std::vector<ServiceCall> fetches = CallsTo(Service::kSourceImage);
  Check(fetches.size() == fakeHost.calls.size(), where + ": RenderFrame called other services");
  const std::vector<int32_t> wantOffsets =
      expected == Build::kWoven ? std::vector<int32_t>{-1, 0} : std::vector<int32_t>{0};
  // Each fetch must also carry this frame and kEdit, in the order -1 then 0 for a woven frame.
  bool fetchesRight = fetches.size() == wantOffsets.size();
  for (size_t i = 0; fetchesRight && i < fetches.size(); ++i)
    fetchesRight = fetches[i].offset == wantOffsets[i] && fetches[i].frame == frame &&
                   fetches[i].edit == kEdit;
  if (!fetchesRight) {
    std::string seen;
    for (const ServiceCall& f : fetches)
      seen += " (edit " + Hex(f.edit) + ", frame " + std::to_string(f.frame) + ", offset " +
              std::to_string(f.offset) + ")";
    Fail(where +
         (expected == Build::kWoven ? ": want fetches -1 then 0, got"
                                    : ": want one fetch of offset 0, got") +
         (seen.empty() ? std::string(" none") : seen));
    return;
  }

  // Row r of the output comes from the picture of frame + offset for that row's field.
  const int32_t previous = static_cast<int32_t>(static_cast<uint32_t>(frame) - 1u);
  size_t wrongBytes = 0;
  std::string firstWrong;
  for (size_t i = 0; i < size; ++i) {
    const size_t r = i / stride;
    const size_t c = i % stride;
    uint8_t want = kCanary;
    if (r < static_cast<size_t>(std::max(shape.height, 0)) && c < rowBytes) {
      const bool even = r % 2 == 0;
      // With the normal order, even rows come from the previous picture and odd rows from the
      // current one; swapping reverses this. For example, row 3 swapped comes from previous.
      const bool fromPrevious = expected == Build::kWoven && even != fieldOrderSwapped;
      want = SourceByte(fromPrevious ? previous : frame, static_cast<int32_t>(r),
                        static_cast<int32_t>(c));
    }
    // Every wrong byte is counted, but only the first is described.
    if (out.data()[i] != want && wrongBytes++ == 0)
      firstWrong = "row " + std::to_string(r) + " byte " + std::to_string(c) + " is " +
                   std::to_string(out.data()[i]) + ", want " + std::to_string(want) +
                   (want == kCanary ? " (untouched)" : "");
  }
  if (wrongBytes > 0)
    Fail(where + ": " + std::to_string(wrongBytes) + " output bytes wrong, first " + firstWrong);
}

Build ObservedBuild(int32_t frame) {
  ForgetCalls();
  RenderOnePixel(frame);
  const size_t fetches = CountCalls(Service::kSourceImage);
  ForgetCalls();
  // Two fetches mean woven; any other count, zero included, is taken as passed through.
  return fetches == 2 ? Build::kWoven : Build::kPassThrough;
}

}  // namespace testhost
