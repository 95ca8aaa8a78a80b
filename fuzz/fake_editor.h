// The editor's side of a session: the five services the plug-in calls back, answering from
// plain state that the session sets before each callback, and a log of every call so that the
// session can hold the plug-in's questions to the model too. Plain values only: each back-end
// puts the services behind addresses of its own.
#pragma once

#include <cstdint>
#include <vector>

namespace sessions {

enum class Service { kCurrentFrame, kFrameCount, kFrameStatus, kSystemInfo, kSourceImage };

struct ServiceCall {
  Service service;
  uint32_t edit;
  int32_t frame;   // frame asked about, 0 when the service takes none
  int32_t offset;  // source picture offset, 0 for the other services
  bool operator==(const ServiceCall&) const = default;
};

struct EditorState {
  int32_t maxFrames = 0;
  int32_t frameCount = 0;
  int32_t currentFrame = 0;
  uint64_t markBits = 0;  // see IsMarked
  uint32_t noise = 0;     // fills the record words the plug-in must not rely on
  const uint8_t* previous = nullptr;
  const uint8_t* current = nullptr;
  std::vector<ServiceCall> calls;
};

extern EditorState editor;

// Drop marks that vary from frame to frame without a table: bit (frame mod 2^32) mod 61.
bool IsMarked(uint64_t bits, int32_t frame);

int32_t FetchCurrentFrame(uint32_t edit);
int32_t FetchFrameCount(uint32_t edit);
// Every byte of the record is written, as the editor would, so that a record shorter than its
// 64 (status) or 76 (system information) bytes shows up.
void FetchFrameStatus(uint32_t edit, int32_t frame, uint8_t* record);
void FetchSystemInfo(uint32_t edit, uint8_t* record);
const uint8_t* FetchSourceImage(uint32_t edit, int32_t frame, int32_t offset);

}  // namespace sessions
