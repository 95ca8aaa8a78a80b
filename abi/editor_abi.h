// The editor's binary interface: its records, service table, callback slots, message numbers
// and key codes, as 32-bit little-endian words at fixed byte offsets. It is the editor's, not
// ours: each struct mirrors a foreign layout, so its members are never reordered, and the
// asserts below each struct pin every word the plug-in or a host uses. Plain C++ with no
// system header, so that the plug-in, the command-line host, the fuzzer and the benchmarks
// all read the one copy (the test host keeps its own on purpose, to check this one).
//
// The records that hold addresses are templates over what an address field holds: real
// pointers (`NativeAddress`, the plain names below), which keep the records readable and widen
// on a 64-bit build, or 32-bit words (`Address32`), the plug-in's own layout wherever it is
// laid out, as by the emulator that runs the 32-bit plug-in in a 64-bit process. The layout
// asserts hold for the 32-bit words always, and for the pointers on 32-bit x86.
#pragma once

#include <cstddef>
#include <cstdint>

// Callbacks and host services alike: arguments pushed last to first, removed by the caller.
#if defined(__i386__) && defined(__GNUC__)
#define VELBRIN_CDECL __attribute__((cdecl))
#elif defined(_M_IX86)
#define VELBRIN_CDECL __cdecl
#else
#define VELBRIN_CDECL
#endif

#if defined(__i386__) || defined(_M_IX86)
#define VELBRIN_ABI_X86_32 1
#else
#define VELBRIN_ABI_X86_32 0
#endif

// The Win32 numbers the window procedure compares with, under their Win32 names. A file
// that has already included <windows.h> keeps its macros, which carry the same values.
#ifndef WM_COMMAND
constexpr uint32_t WM_COMMAND = 0x0111;  // 273
#endif
#ifndef VK_CONTROL
constexpr int32_t VK_CONTROL = 0x11;  // 17
#endif
#ifndef VK_HOME
constexpr int32_t VK_HOME = 0x24;  // 36
#endif
#ifndef VK_INSERT
constexpr int32_t VK_INSERT = 0x2D;  // 45
#endif
#ifndef VK_DELETE
constexpr int32_t VK_DELETE = 0x2E;  // 46
#endif

namespace editor_abi {

// The editor's own notifications to a filter's window procedure.
constexpr uint32_t MsgEditOpened = 1125;   // 0x465: an edit has been opened
constexpr uint32_t MsgEditClosed = 1126;   // 0x466: the edit has been closed
constexpr uint32_t MsgMainKeyDown = 1147;  // 0x47B: key pressed in the main window; wParam = key

// Command identifier of the filter's one push button (its check item).
constexpr uint32_t ResetButtonId = 12004;  // 0x2EE4

// Flag word of the FilterTable: bits 18, 26 and 30.
constexpr uint32_t kFilterFlags = 0x44040000;
// ProcessingRecord::flags: the even (top) rows come first in time, so a woven frame takes its
// odd rows from the previous source frame.
constexpr uint32_t kFieldOrderSwapped = 0x10000;
// FrameStatusRecord::flags: the user would rather this frame were left out of a save.
constexpr uint32_t kDropPreferred = 4;

// Opaque to the plug-in: the editor hands it in and takes it back.
using EditHandle = void*;

// What a field holding an address of type P holds.
template <class P>
using NativeAddress = P;
template <class P>
using Address32 = uint32_t;

template <template <class> class Address>
struct BasicFilterTable;
using FilterTable = BasicFilterTable<NativeAddress>;

// ---------------------------------------------------------------------------------------
// Per-frame work, given to RenderFrame; the plug-in only reads it.
template <template <class> class Address>
struct BasicProcessingRecord {
  uint32_t flags;            // kFieldOrderSwapped
  Address<uint8_t*> output;  // picture the plug-in fills without reading
  uint32_t unused8;
  int32_t width;   // pixels
  int32_t height;  // rows
  int32_t pitch;   // pixels from row to row, output and sources alike
  uint32_t unused24;
  int32_t frame;  // number of the frame being built
  uint32_t unused32[7];
  Address<EditHandle> edit;
};
using ProcessingRecord = BasicProcessingRecord<NativeAddress>;

// Filled by FetchSystemInfo.
struct SystemInfoRecord {
  uint32_t unused0[7];
  int32_t maxFrames;  // the most frames an edit can hold
  uint32_t unused32[11];
};
static_assert(sizeof(SystemInfoRecord) == 76);
static_assert(offsetof(SystemInfoRecord, maxFrames) == 28);

// Filled by FetchFrameStatus, one frame per call.
struct FrameStatusRecord {
  uint32_t unused0[6];
  uint32_t flags;  // kDropPreferred
  uint32_t unused28[9];
};
static_assert(sizeof(FrameStatusRecord) == 64);
static_assert(offsetof(FrameStatusRecord, flags) == 24);

// ---------------------------------------------------------------------------------------
// The editor's services, reached through FilterTable::hostServices.
using FetchCurrentFrameProc = int32_t(VELBRIN_CDECL*)(EditHandle edit);
using FetchFrameCountProc = int32_t(VELBRIN_CDECL*)(EditHandle edit);
using FetchFrameStatusProc = int32_t(VELBRIN_CDECL*)(EditHandle edit, int32_t frame,
                                                     FrameStatusRecord* status);
using FetchSystemInfoProc = int32_t(VELBRIN_CDECL*)(EditHandle edit, SystemInfoRecord* info);
// Base of the source picture of frame + offset (offset -1 or 0). The editor should never
// answer null; the plug-in copes if it does (see ReconstructFrame).
using FetchSourceImageProc = const uint8_t*(VELBRIN_CDECL*)(EditHandle edit, int32_t frame,
                                                            int32_t offset);

template <template <class> class Address>
struct BasicHostServiceTable {
  Address<void*> unused0[6];
  Address<FetchCurrentFrameProc> fetchCurrentFrame;  // 24
  Address<FetchFrameCountProc> fetchFrameCount;      // 28
  Address<void*> unused32[8];
  Address<FetchFrameStatusProc> fetchFrameStatus;  // 64
  Address<void*> unused68[23];
  Address<FetchSystemInfoProc> fetchSystemInfo;  // 160
  Address<void*> unused164[5];
  Address<FetchSourceImageProc> fetchSourceImage;  // 184
};
using HostServiceTable = BasicHostServiceTable<NativeAddress>;

// ---------------------------------------------------------------------------------------
// The plug-in's callbacks. Each gets the filter record whose hostServices word leads to the
// editor, and answers 1 or 0.
using RenderFrameProc = int32_t(VELBRIN_CDECL*)(FilterTable* filter, ProcessingRecord* work);
using StartupProc = int32_t(VELBRIN_CDECL*)(FilterTable* filter);
using ShutdownProc = int32_t(VELBRIN_CDECL*)(FilterTable* filter);
using WindowProc = int32_t(VELBRIN_CDECL*)(void* window, uint32_t message, uint32_t wParam,
                                           int32_t lParam, EditHandle edit, FilterTable* filter);
// 1 when the frame is written at the target rate, 0 when it is left out.
using KeepFrameForSaveProc = int32_t(VELBRIN_CDECL*)(FilterTable* filter, EditHandle edit,
                                                     int32_t saveIndex, int32_t frame,
                                                     int32_t targetRate);
using RestoreProjectDataProc = int32_t(VELBRIN_CDECL*)(FilterTable* filter, EditHandle edit,
                                                       const uint8_t* block, uint32_t length);
// A null block asks only for the length.
using StoreProjectDataProc = int32_t(VELBRIN_CDECL*)(FilterTable* filter, EditHandle edit,
                                                     uint8_t* block, int32_t* length);
using AppendTitleStatusProc = int32_t(VELBRIN_CDECL*)(FilterTable* filter, EditHandle edit,
                                                      int32_t frame, char* title);

// ---------------------------------------------------------------------------------------
// What GetFilterTable hands the editor, and what it hands back to every callback: 35 words.
template <template <class> class Address>
struct BasicFilterTable {
  uint32_t flags;  // kFilterFlags
  uint32_t unused4[2];
  Address<const char*> name;
  uint32_t unused16[5];
  int32_t checkCount;                 // elements in each of the two arrays below
  Address<const char**> checkLabels;  // one label per check item
  Address<int32_t*> checkDefaults;    // -1: the item is a push button
  Address<RenderFrameProc> render;
  Address<StartupProc> startup;
  Address<ShutdownProc> shutdown;
  uint32_t unused60;
  Address<WindowProc> windowProc;
  uint32_t unused68[4];
  Address<const char*> information;
  uint32_t unused88[2];
  Address<const HostServiceTable*> hostServices;  // set by the editor in the record it passes
  uint32_t unused100[3];
  Address<KeepFrameForSaveProc> keepFrameForSave;
  Address<RestoreProjectDataProc> restoreProjectData;
  Address<StoreProjectDataProc> storeProjectData;
  Address<AppendTitleStatusProc> appendTitleStatus;
  uint32_t unused128[3];
};

// Every word the plug-in or a host uses, where addresses are 32 bits wide: always for
// Address32, and for the plain records on 32-bit x86.
template <template <class> class Address>
struct Layout {
  using Processing = BasicProcessingRecord<Address>;
  using Services = BasicHostServiceTable<Address>;
  using Filter = BasicFilterTable<Address>;
  static_assert(sizeof(Processing) == 64);
  static_assert(offsetof(Processing, flags) == 0);
  static_assert(offsetof(Processing, output) == 4);
  static_assert(offsetof(Processing, width) == 12);
  static_assert(offsetof(Processing, height) == 16);
  static_assert(offsetof(Processing, pitch) == 20);
  static_assert(offsetof(Processing, frame) == 28);
  static_assert(offsetof(Processing, edit) == 60);

  static_assert(sizeof(Services) == 188);
  static_assert(offsetof(Services, fetchCurrentFrame) == 24);
  static_assert(offsetof(Services, fetchFrameCount) == 28);
  static_assert(offsetof(Services, fetchFrameStatus) == 64);
  static_assert(offsetof(Services, fetchSystemInfo) == 160);
  static_assert(offsetof(Services, fetchSourceImage) == 184);

  static_assert(sizeof(Filter) == 140);
  static_assert(offsetof(Filter, flags) == 0);
  static_assert(offsetof(Filter, name) == 12);
  static_assert(offsetof(Filter, checkCount) == 36);
  static_assert(offsetof(Filter, checkLabels) == 40);
  static_assert(offsetof(Filter, checkDefaults) == 44);
  static_assert(offsetof(Filter, render) == 48);
  static_assert(offsetof(Filter, startup) == 52);
  static_assert(offsetof(Filter, shutdown) == 56);
  static_assert(offsetof(Filter, windowProc) == 64);
  static_assert(offsetof(Filter, information) == 84);
  static_assert(offsetof(Filter, hostServices) == 96);
  static_assert(offsetof(Filter, keepFrameForSave) == 112);
  static_assert(offsetof(Filter, restoreProjectData) == 116);
  static_assert(offsetof(Filter, storeProjectData) == 120);
  static_assert(offsetof(Filter, appendTitleStatus) == 124);
};
static_assert(sizeof(Layout<Address32>) > 0);
#if VELBRIN_ABI_X86_32
static_assert(sizeof(Layout<NativeAddress>) > 0);
#endif

}  // namespace editor_abi

// The module's one export, by name at ordinal 1: the address of its FilterTable, the same
// on every call.
extern "C" editor_abi::FilterTable* VELBRIN_CDECL GetFilterTable();
namespace editor_abi {
using GetFilterTableProc = FilterTable*(VELBRIN_CDECL*)();
}  // namespace editor_abi
