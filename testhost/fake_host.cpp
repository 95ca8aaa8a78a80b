/*
 * Answers the editor services the plug-in calls, using the settings in the global fakeHost, and
 * appends each call to fakeHost.calls before answering so cases can check arguments and order.
 * Status and system records get every word filled with a filler that carries its own offset, then
 * the one word that matters written over it. Source pictures are guarded blocks that end at the
 * last row's last pixel, granted only the rows the settings allow, made read-only and kept in
 * fakeHost.pictures until ForgetCalls clears both lists.
 */
#include "fake_host.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "host_layout.h"

namespace testhost {

FakeHost fakeHost;

namespace {

// Marked frames get the dropPreferred bit together with other set bits, so only a test of that
// single bit reads it right; comparing the whole word with the flag would not match.
constexpr uint32_t kDropWord = frame_status::kDropPreferred | 0x80000010u;
constexpr uint32_t kKeepWord = ~frame_status::kDropPreferred;  // every other bit set

void Record(Service service, uint32_t edit, int32_t frame, int32_t offset, const void* record) {
  fakeHost.calls.push_back({service, edit, frame, offset, record});
}

// memcpy writes the value in host byte order and needs no alignment at record + offset.
void PutWord(uint8_t* record, uint32_t offset, uint32_t value) {
  std::memcpy(record + offset, &value, sizeof value);
}

}  // namespace

int32_t AnswerCurrentFrame(uint32_t edit) {
  Record(Service::kCurrentFrame, edit, 0, 0, nullptr);
  return fakeHost.currentFrame;
}

int32_t AnswerFrameCount(uint32_t edit) {
  Record(Service::kFrameCount, edit, 0, 0, nullptr);
  return fakeHost.frameCount;
}

// Fills the whole record as the editor would; the plug-in should look only at one bit.
void AnswerFrameStatus(uint32_t edit, int32_t frame, uint8_t* record) {
  Record(Service::kFrameStatus, edit, frame, 0, record);
  const auto& unfilled = fakeHost.unfilledStatus;
  // With fillsRecords off, or for a frame listed in unfilledStatus, the record keeps whatever the
  // plug-in left in it; the call has already been recorded.
  if (!fakeHost.fillsRecords ||
      std::find(unfilled.begin(), unfilled.end(), frame) != unfilled.end())
    return;
  const bool drop =
      std::find(fakeHost.marked.begin(), fakeHost.marked.end(), frame) != fakeHost.marked.end();
  // Each word gets a filler that carries its offset, e.g. the word at byte 8 gets 0x5A000008, so a
  // plug-in reading the wrong word sees a distinct nonzero value.
  for (uint32_t offset = 0; offset < frame_status::kBytes; offset += 4)
    PutWord(record, offset, 0x5A000000u | offset);
  // Written after the filler, so it replaces the filler at the marks offset.
  PutWord(record, frame_status::kMarks, drop ? kDropWord : kKeepWord);
}

void AnswerSystemInfo(uint32_t edit, uint8_t* record) {
  Record(Service::kSystemInfo, edit, 0, 0, record);
  if (!fakeHost.fillsRecords) return;
  for (uint32_t offset = 0; offset < system_info::kBytes; offset += 4)
    PutWord(record, offset, 0x51000000u | offset);
  PutWord(record, system_info::kMaxFrames, static_cast<uint32_t>(fakeHost.maxFrames));
}

// A read-only picture whose last row ends right before an inaccessible page; of it the
// plug-in may read the rows the frame's build takes.
const uint8_t* AnswerSourceImage(uint32_t edit, int32_t frame, int32_t offset) {
  Record(Service::kSourceImage, edit, frame, offset, nullptr);
  // An offset listed in missingOffsets gets null before any picture is made, though the call is
  // still recorded.
  if (std::find(fakeHost.missingOffsets.begin(), fakeHost.missingOffsets.end(), offset) !=
      fakeHost.missingOffsets.end())
    return nullptr;
  const SourceShape& s = fakeHost.sourceShape;
  // Added as unsigned so an overflow wraps instead of being undefined; frame 5 with offset -1
  // gives 4, the frame whose bytes fill the picture.
  const int32_t shown =
      static_cast<int32_t>(static_cast<uint32_t>(frame) + static_cast<uint32_t>(offset));
  const size_t rowBytes = static_cast<size_t>(std::max(s.width, 0) * kBytesPerPixel);
  const size_t stride = static_cast<size_t>(std::max(s.pitch, 0) * kBytesPerPixel);
  const size_t rows = static_cast<size_t>(std::max(s.height, 0));
  // Negative sizes clamp to 0, and the block stops after the last row's pixels rather than its
  // padding; height 4, pitch 4, width 3 gives 3 strides plus 3 pixels.
  const size_t size = rows == 0 ? 0 : (rows - 1) * stride + rowBytes;
  GuardedBytes picture(size, 0, offset == -1 ? "previous source picture" : "source picture");
  // Padding bytes are filled too, except past the last row's pixels, where the size bound stops
  // the loop.
  for (size_t r = 0; r < rows; ++r)
    for (size_t c = 0; c < stride && r * stride + c < size; ++c)
      picture.data()[r * stride + c] =
          SourceByte(shown, static_cast<int32_t>(r), static_cast<int32_t>(c));
  // Only offsets -1 and 0 take their rows from the settings; any other offset may read every row.
  const Rows granted = offset == -1  ? fakeHost.previousRows
                       : offset == 0 ? fakeHost.currentRows
                                     : Rows::kAll;
  picture.Grant(PictureRows(s.width, s.height, s.pitch, granted, Access::kRead));
  picture.MakeReadOnly();
  // Moving the block keeps its data pointer, so the returned address stays valid while the vector
  // grows.
  fakeHost.pictures.push_back(std::move(picture));
  return fakeHost.pictures.back().data();
}

void AnswerUnknownService(int32_t offset) { Record(Service::kUnknown, 0, 0, offset, nullptr); }

// Destroys every picture handed out, so it belongs after the plug-in is done with them.
void ForgetCalls() {
  fakeHost.calls.clear();
  fakeHost.pictures.clear();
}

// Matches come back in the order the calls were made.
std::vector<ServiceCall> CallsTo(Service service) {
  std::vector<ServiceCall> found;
  for (const ServiceCall& call : fakeHost.calls)
    if (call.service == service) found.push_back(call);
  return found;
}

size_t CountCalls(Service service) { return CallsTo(service).size(); }

uint8_t SourceByte(int32_t frame, int32_t row, int32_t byte) {
  // Unsigned arithmetic wraps and only the low byte is kept; frame 1, row 0, byte 0 gives 30, and
  // frame 0, row 1, byte 0 gives 8.
  const uint32_t mixed = static_cast<uint32_t>(frame) * 29u + static_cast<uint32_t>(row) * 7u +
                         static_cast<uint32_t>(byte) * 3u + 1u;
  return static_cast<uint8_t>(mixed);
}

}  // namespace testhost
