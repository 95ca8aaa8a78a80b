// The editor's records as the plug-in sees them in the emulator: the records of
// abi/editor_abi.h with every address a 32-bit word, the plug-in's own layout, which a
// 64-bit process's pointers would widen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "abi/editor_abi.h"
#include "emu/plugin_machine.h"

namespace emu::guest {

using ProcessingRecord = editor_abi::BasicProcessingRecord<editor_abi::Address32>;
using HostServiceTable = editor_abi::BasicHostServiceTable<editor_abi::Address32>;
using FilterTable = editor_abi::BasicFilterTable<editor_abi::Address32>;

// The words of the filter table that the editor fills in or reads back, by byte offset.
namespace filter_table {
constexpr uint32_t kBytes = sizeof(FilterTable);
constexpr uint32_t kFlags = offsetof(FilterTable, flags);
constexpr uint32_t kName = offsetof(FilterTable, name);
constexpr uint32_t kRender = offsetof(FilterTable, render);
constexpr uint32_t kStartup = offsetof(FilterTable, startup);
constexpr uint32_t kShutdown = offsetof(FilterTable, shutdown);
constexpr uint32_t kWindowProc = offsetof(FilterTable, windowProc);
constexpr uint32_t kHostServices = offsetof(FilterTable, hostServices);
constexpr uint32_t kKeepFrameForSave = offsetof(FilterTable, keepFrameForSave);
constexpr uint32_t kRestoreProjectData = offsetof(FilterTable, restoreProjectData);
constexpr uint32_t kStoreProjectData = offsetof(FilterTable, storeProjectData);
constexpr uint32_t kAppendTitleStatus = offsetof(FilterTable, appendTitleStatus);
}  // namespace filter_table

constexpr uint32_t kSystemInfoBytes = sizeof(editor_abi::SystemInfoRecord);
constexpr uint32_t kSystemInfoMaxFrames = offsetof(editor_abi::SystemInfoRecord, maxFrames);
constexpr uint32_t kFrameStatusBytes = sizeof(editor_abi::FrameStatusRecord);
constexpr uint32_t kFrameStatusFlags = offsetof(editor_abi::FrameStatusRecord, flags);

// The words of a record the plug-in may read, and nothing else of it.
inline std::vector<Span> ReadableWords(const void* record,
                                       std::initializer_list<uint32_t> offsets) {
  const uint32_t base = GuestAddress(record);
  std::vector<Span> spans;
  for (const uint32_t offset : offsets) spans.push_back({base + offset, base + offset + 4, kRead});
  return spans;
}

inline std::vector<Span> ProcessingRecordWords(const ProcessingRecord* record) {
  using R = ProcessingRecord;
  return ReadableWords(
      record, {offsetof(R, flags), offsetof(R, output), offsetof(R, width), offsetof(R, height),
               offsetof(R, pitch), offsetof(R, frame), offsetof(R, edit)});
}
inline std::vector<Span> ServiceTableWords(const HostServiceTable* table) {
  using T = HostServiceTable;
  return ReadableWords(table, {offsetof(T, fetchCurrentFrame), offsetof(T, fetchFrameCount),
                               offsetof(T, fetchFrameStatus), offsetof(T, fetchSystemInfo),
                               offsetof(T, fetchSourceImage)});
}
// Of the editor's copy of the filter table the plug-in needs the service table alone.
inline std::vector<Span> FilterRecordWords(const void* record) {
  return ReadableWords(record, {filter_table::kHostServices});
}

}  // namespace emu::guest
