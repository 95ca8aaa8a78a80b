// The editor's services as the plug-in sees them, answering from a few settings and recording
// every call, so a case can tell what the plug-in asked, with which arguments and in which order.
#pragma once

#include <cstdint>
#include <vector>

#include "guarded_memory.h"

namespace testhost {

enum class Service {
  kCurrentFrame,
  kFrameCount,
  kFrameStatus,
  kSystemInfo,
  kSourceImage,
  kUnknown
};

struct ServiceCall {
  Service service;
  uint32_t edit;
  int32_t frame;       // FetchFrameStatus and FetchSourceImage
  int32_t offset;      // FetchSourceImage; for an unknown service its byte in the table
  const void* record;  // FetchFrameStatus and FetchSystemInfo: the record to fill
};

struct SourceShape {
  int32_t width = 0;
  int32_t height = 0;
  int32_t pitch = 0;
};

// The services are plain functions, so what they answer and record lives here.
struct FakeHost {
  int32_t maxFrames = 4096;             // FetchSystemInfo, byte 28
  int32_t currentFrame = 0;             // FetchCurrentFrame
  int32_t frameCount = 0;               // FetchFrameCount
  std::vector<int32_t> marked;          // frames that FetchFrameStatus reports as dropPreferred
  bool fillsRecords = true;             // false: FetchFrameStatus and FetchSystemInfo write nothing
  std::vector<int32_t> unfilledStatus;  // frames whose FetchFrameStatus writes nothing
  SourceShape sourceShape;              // of the pictures FetchSourceImage hands out
  std::vector<int32_t> missingOffsets;  // FetchSourceImage answers null for these
  Rows previousRows = Rows::kAll;       // the rows of a picture of offset -1 it may read
  Rows currentRows = Rows::kAll;        // and of offset 0
  std::vector<ServiceCall> calls;       // every service call since the last ForgetCalls
  std::vector<GuardedBytes> pictures;   // handed out since the last ForgetCalls, read-only
};

extern FakeHost fakeHost;

// The services themselves; a back-end puts them behind the addresses of its service table.
// Slots the plug-in has no business with record a call to Service::kUnknown.
int32_t AnswerCurrentFrame(uint32_t edit);
int32_t AnswerFrameCount(uint32_t edit);
void AnswerFrameStatus(uint32_t edit, int32_t frame, uint8_t* record);
void AnswerSystemInfo(uint32_t edit, uint8_t* record);
const uint8_t* AnswerSourceImage(uint32_t edit, int32_t frame, int32_t offset);
void AnswerUnknownService(int32_t offset);

void ForgetCalls();
std::vector<ServiceCall> CallsTo(Service service);
size_t CountCalls(Service service);

// Byte `byte` of row `row` of the source picture of `frame`: neighbouring frames, rows and
// bytes all differ, so any mix-up shows in the output.
uint8_t SourceByte(int32_t frame, int32_t row, int32_t byte);

}  // namespace testhost
