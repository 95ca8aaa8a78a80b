// Every callback through a call that sees the machine state: under the C calling convention
// the caller removes the arguments, and ebx, esi, edi and ebp come back as they went in.
#include <cstdint>
#include <cstring>

#include "backend.h"
#include "fake_host.h"
#include "guarded_memory.h"
#include "harness.h"
#include "host_layout.h"
#include "plugin.h"
#include "test_cases.h"

namespace testhost {
namespace {

// Reads the callback's address from the word at `slot` of the plug-in's filter table copy, and
// calls it with the convention checked.
void CallSlot(uint32_t slot, std::initializer_list<uint32_t> arguments, const char* name) {
  CallCheckingConvention(name, WordAt(plugin.hostCopy.data(), slot), arguments);
}

void CallbacksLeaveArgumentsToCaller() {
  using namespace filter_table;
  StartSession();
  // The copy's address is the filter record that each callback receives.
  const uint32_t filter = Address(plugin.hostCopy.data());
  // Shutdown, then Startup again, so that the calls below find a started session.
  CallSlot(kShutdown, {filter}, "Shutdown");
  CallSlot(kStartup, {filter}, "Startup");

  // A one-pixel picture: the output's single pixel is the only span the plug-in may write during
  // RenderFrame.
  fakeHost.sourceShape = {1, 1, 1};
  GuardedBytes pixel(kBytesPerPixel, 0, "output picture");
  pixel.Grant(PictureRows(1, 1, 1, Rows::kAll, Access::kWrite));
  // Record words are indexed by byte offset divided by four, the word size.
  uint32_t words[processing_record::kWords] = {};
  words[processing_record::kPicture / 4] = Address(pixel.data());
  words[processing_record::kWidth / 4] = 1;
  words[processing_record::kHeight / 4] = 1;
  words[processing_record::kPitch / 4] = 1;
  words[processing_record::kEditHandle / 4] = kEdit;
  const GuardedBytes processing = EditorProcessingRecord(words);
  CallSlot(kRenderFrame, {filter, Address(processing.data())}, "RenderFrame");
  CallSlot(kKeepFrameForSave, {filter, kEdit, 3, 3, 24}, "KeepFrameForSave");
  // A read-only two-byte block: RestoreProjectData must take it in without writing to it.
  GuardedBytes block(2, 1, "project data block");
  block.MakeReadOnly();
  CallSlot(kRestoreProjectData, {filter, kEdit, Address(block.data()), 2}, "RestoreProjectData");
  GuardedBytes length(4, 0, "project data length word");
  length.Grant({{0, 4, Access::kWrite}});
  fakeHost.frameCount = 2;
  // No block, and only the length word writable, with the editor reporting two frames.
  CallSlot(kStoreProjectData, {filter, kEdit, 0, Address(length.data())}, "StoreProjectData");
  GuardedBytes title(5 + kTitleRoom, 0, "title");
  // Six bytes, so that the terminator comes along; the kTitleRoom bytes from the terminator on are
  // where the suffix goes.
  std::memcpy(title.data(), "title", 6);
  CallSlot(kAppendTitleStatus, {filter, kEdit, 1, Address(title.data())}, "AppendTitleStatus");
  CallSlot(kHandleMessage, {0x10042, message::kMainKeyDown, message::kInsert, 0, kEdit, filter},
           "HandleMessage");
}

const TestCase kCases[] = {
    {"callbacks use the C calling convention and keep ebx, esi, edi, ebp",
     CallbacksLeaveArgumentsToCaller},
};

}  // namespace

std::span<const TestCase> CallingConventionCases() { return kCases; }

}  // namespace testhost
