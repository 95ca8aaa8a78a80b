// The editor's side of the plug-in interface, written down independently of the plug-in's own
// headers so that a layout mistake there shows up here as a failed case. Byte offsets into
// records of 32-bit little-endian words; the order of every list mirrors the record it names.
#pragma once

#include <cstddef>
#include <cstdint>

namespace testhost {

// The record that GetFilterTable returns and that the editor hands back to every callback.
namespace filter_table {
constexpr uint32_t kWords = 35;
constexpr uint32_t kBytes = kWords * 4;
constexpr uint32_t kFlags = 0;
constexpr uint32_t kName = 12;
constexpr uint32_t kCheckCount = 36;
constexpr uint32_t kCheckLabels = 40;
constexpr uint32_t kCheckDefaults = 44;
constexpr uint32_t kRenderFrame = 48;
constexpr uint32_t kStartup = 52;
constexpr uint32_t kShutdown = 56;
constexpr uint32_t kHandleMessage = 64;
constexpr uint32_t kInformation = 84;
constexpr uint32_t kServices = 96;  // filled by the editor in the copy it hands to callbacks
constexpr uint32_t kKeepFrameForSave = 112;
constexpr uint32_t kRestoreProjectData = 116;
constexpr uint32_t kStoreProjectData = 120;
constexpr uint32_t kAppendTitleStatus = 124;

constexpr uint32_t kFlagValue = 0x44040000;  // bits 18, 26 and 30
constexpr int32_t kCheckDefaultValue = -1;   // the check item is shown as a push button

constexpr uint32_t kCallbackSlots[] = {kRenderFrame,      kStartup,          kShutdown,
                                       kHandleMessage,    kKeepFrameForSave, kRestoreProjectData,
                                       kStoreProjectData, kAppendTitleStatus};
constexpr uint32_t kStringSlots[] = {kName, kInformation};
constexpr uint32_t kArraySlots[] = {kCheckLabels, kCheckDefaults};
}  // namespace filter_table

// The editor's service table: function addresses the plug-in calls back through.
namespace services {
constexpr uint32_t kWords = 64;  // more than the plug-in may use; the rest trap
constexpr uint32_t kFetchCurrentFrame = 24;
constexpr uint32_t kFetchFrameCount = 28;
constexpr uint32_t kFetchFrameStatus = 64;
constexpr uint32_t kFetchSystemInfo = 160;
constexpr uint32_t kFetchSourceImage = 184;
}  // namespace services

// What RenderFrame is told about the frame to build.
namespace processing_record {
constexpr uint32_t kWords = 32;  // the editor's record is larger than the words the plug-in reads
constexpr uint32_t kFlags = 0;
constexpr uint32_t kPicture = 4;
constexpr uint32_t kWidth = 12;
constexpr uint32_t kHeight = 16;
constexpr uint32_t kPitch = 20;
constexpr uint32_t kFrameNumber = 28;
constexpr uint32_t kEditHandle = 60;
constexpr uint32_t kFieldOrderSwapped = 0x10000;
}  // namespace processing_record

namespace system_info {
constexpr uint32_t kBytes = 76;
constexpr uint32_t kMaxFrames = 28;
}  // namespace system_info

namespace frame_status {
constexpr uint32_t kBytes = 64;
constexpr uint32_t kMarks = 24;
constexpr uint32_t kDropPreferred = 4;
}  // namespace frame_status

constexpr int32_t kBytesPerPixel = 6;

// Window messages and key codes the editor forwards to HandleMessage.
namespace message {
constexpr uint32_t kCommand = 273;  // WM_COMMAND
constexpr uint32_t kEditOpened = 1125;
constexpr uint32_t kEditClosed = 1126;
constexpr uint32_t kMainKeyDown = 1147;
constexpr uint32_t kResetButtonId = 12004;
constexpr uint32_t kHome = 0x24;
constexpr uint32_t kInsert = 0x2D;
constexpr uint32_t kDelete = 0x2E;
}  // namespace message

// " 周期:" in code page 932, the title suffix before the number.
constexpr uint8_t kTitlePrefix[] = {0x20, 0x8E, 0xFC, 0x8A, 0xFA, 0x3A};
// The room the editor's title buffer has after its text.
constexpr size_t kTitleRoom = 10;

}  // namespace testhost
