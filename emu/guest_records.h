// The editor's records as the plug-in sees them in the emulator: every word 32 bits wide,
// addresses included, at the offsets the plug-in reads. abi/editor_abi.h has the same records
// with real pointers, which widen in a 64-bit process; these stay the plug-in's size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "emu/plugin_machine.h"

namespace emu::guest {

struct ProcessingRecord {
  uint32_t flags;
  uint32_t output;
  uint32_t unused8;
  int32_t width;
  int32_t height;
  int32_t pitch;
  uint32_t unused24;
  int32_t frame;
  uint32_t unused32[7];
  uint32_t edit;
};
static_assert(sizeof(ProcessingRecord) == 64);
static_assert(offsetof(ProcessingRecord, flags) == 0);
static_assert(offsetof(ProcessingRecord, output) == 4);
static_assert(offsetof(ProcessingRecord, width) == 12);
static_assert(offsetof(ProcessingRecord, height) == 16);
static_assert(offsetof(ProcessingRecord, pitch) == 20);
static_assert(offsetof(ProcessingRecord, frame) == 28);
static_assert(offsetof(ProcessingRecord, edit) == 60);

struct HostServiceTable {
  uint32_t unused0[6];
  uint32_t fetchCurrentFrame;
  uint32_t fetchFrameCount;
  uint32_t unused32[8];
  uint32_t fetchFrameStatus;
  uint32_t unused68[23];
  uint32_t fetchSystemInfo;
  uint32_t unused164[5];
  uint32_t fetchSourceImage;
};
static_assert(sizeof(HostServiceTable) == 188);
static_assert(offsetof(HostServiceTable, fetchCurrentFrame) == 24);
static_assert(offsetof(HostServiceTable, fetchFrameCount) == 28);
static_assert(offsetof(HostServiceTable, fetchFrameStatus) == 64);
static_assert(offsetof(HostServiceTable, fetchSystemInfo) == 160);
static_assert(offsetof(HostServiceTable, fetchSourceImage) == 184);

// The words of the filter table that the editor fills in or reads back, by byte offset.
namespace filter_table {
constexpr uint32_t kBytes = 140;
constexpr uint32_t kFlags = 0;
constexpr uint32_t kName = 12;
constexpr uint32_t kRender = 48;
constexpr uint32_t kStartup = 52;
constexpr uint32_t kShutdown = 56;
constexpr uint32_t kWindowProc = 64;
constexpr uint32_t kHostServices = 96;
constexpr uint32_t kKeepFrameForSave = 112;
constexpr uint32_t kRestoreProjectData = 116;
constexpr uint32_t kStoreProjectData = 120;
constexpr uint32_t kAppendTitleStatus = 124;
}  // namespace filter_table

constexpr uint32_t kSystemInfoBytes = 76;
constexpr uint32_t kSystemInfoMaxFrames = 28;
constexpr uint32_t kFrameStatusBytes = 64;
constexpr uint32_t kFrameStatusFlags = 24;

// The words of a record the plug-in may read, and nothing else of it.
inline std::vector<Span> ReadableWords(const void* record,
                                       std::initializer_list<uint32_t> offsets) {
  const uint32_t base = GuestAddress(record);
  std::vector<Span> spans;
  for (const uint32_t offset : offsets) spans.push_back({base + offset, base + offset + 4, kRead});
  return spans;
}

inline std::vector<Span> ProcessingRecordWords(const ProcessingRecord* record) {
  return ReadableWords(record, {0, 4, 12, 16, 20, 28, 60});
}
inline std::vector<Span> ServiceTableWords(const HostServiceTable* table) {
  return ReadableWords(table, {24, 28, 64, 160, 184});
}
// Of the editor's copy of the filter table the plug-in needs the service table alone.
inline std::vector<Span> FilterRecordWords(const void* record) {
  return ReadableWords(record, {filter_table::kHostServices});
}

}  // namespace emu::guest
