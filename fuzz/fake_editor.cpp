/*
 * Answers the plug-in's service calls from the shared `editor` state: each service first logs its
 * call, then returns a field or fills a record. A record is flooded with the low byte of `noise`
 * before only the words the plug-in may read are written, so the session sets the state and clears
 * the log before each callback.
 */
#include "fake_editor.h"

#include <cstring>

namespace sessions {
namespace {

// The records' sizes and the words the plug-in reads, as the editor lays them out.
constexpr size_t kFrameStatusBytes = 64;
constexpr size_t kFrameStatusFlags = 24;
constexpr uint32_t kDropPreferred = 4;
constexpr size_t kSystemInfoBytes = 76;
constexpr size_t kSystemInfoMaxFrames = 28;

void PutWord(uint8_t* record, size_t offset, uint32_t value) {
  std::memcpy(record + offset, &value, sizeof value);
}

}  // namespace

EditorState editor;

bool IsMarked(uint64_t bits, int32_t frame) {
  // The bit is the unsigned frame mod 61: frame -1 reads bit 56, and frames 0 and 61 both read bit
  // 0.
  return ((bits >> (static_cast<uint32_t>(frame) % 61)) & 1) != 0;
}

int32_t FetchCurrentFrame(uint32_t edit) {
  editor.calls.push_back({Service::kCurrentFrame, edit, 0, 0});
  return editor.currentFrame;
}

int32_t FetchFrameCount(uint32_t edit) {
  editor.calls.push_back({Service::kFrameCount, edit, 0, 0});
  return editor.frameCount;
}

void FetchFrameStatus(uint32_t edit, int32_t frame, uint8_t* record) {
  editor.calls.push_back({Service::kFrameStatus, edit, frame, 0});
  std::memset(record, static_cast<int>(editor.noise & 0xFF), kFrameStatusBytes);
  // The drop bit comes only from the mark; every other flag bit is noise.
  const uint32_t others = editor.noise & ~kDropPreferred;
  PutWord(record, kFrameStatusFlags,
          others | (IsMarked(editor.markBits, frame) ? kDropPreferred : 0));
}

void FetchSystemInfo(uint32_t edit, uint8_t* record) {
  editor.calls.push_back({Service::kSystemInfo, edit, 0, 0});
  std::memset(record, static_cast<int>(editor.noise & 0xFF), kSystemInfoBytes);
  PutWord(record, kSystemInfoMaxFrames, static_cast<uint32_t>(editor.maxFrames));
}

const uint8_t* FetchSourceImage(uint32_t edit, int32_t frame, int32_t offset) {
  editor.calls.push_back({Service::kSourceImage, edit, frame, offset});
  return offset == -1 ? editor.previous : editor.current;
}

}  // namespace sessions
