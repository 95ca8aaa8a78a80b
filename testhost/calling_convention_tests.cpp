// Every callback through a call that sees the machine state: under the C calling convention
// the caller removes the arguments, and ebx, esi, edi and ebp come back as they went in.
#include <cstdint>
#include <string>

#include "fake_host.h"
#include "harness.h"
#include "host_layout.h"
#include "plugin.h"
#include "stack_watch.h"
#include "test_cases.h"

namespace testhost {
namespace {

uint32_t Address(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

void CallSlot(uint32_t slot, std::initializer_list<uint32_t> arguments, const std::string& name) {
  const void* function =
      reinterpret_cast<const void*>(static_cast<uintptr_t>(WordAt(plugin.hostCopy, slot)));
  uint32_t report[2] = {0xFFFFFFFF, 0xFFFFFFFF};
  CallWatchingStack(function, arguments.begin(), static_cast<uint32_t>(arguments.size()), report);
  CheckEq(report[0], 0, name + ": bytes of arguments the callee removed");
  CheckEq(report[1], 0, name + ": mask of registers not kept (1 ebx, 2 esi, 4 edi)");
}

void CallbacksLeaveArgumentsToCaller() {
  using namespace filter_table;
  StartSession();
  const uint32_t filter = Address(plugin.hostCopy);
  CallSlot(kShutdown, {filter}, "Shutdown");
  CallSlot(kStartup, {filter}, "Startup");

  fakeHost.sourceShape = {1, 1, 1};
  uint8_t pixel[kBytesPerPixel] = {};
  uint32_t processing[processing_record::kWords] = {};
  processing[processing_record::kPicture / 4] = Address(pixel);
  processing[processing_record::kWidth / 4] = 1;
  processing[processing_record::kHeight / 4] = 1;
  processing[processing_record::kPitch / 4] = 1;
  processing[processing_record::kEditHandle / 4] = kEdit;
  CallSlot(kRenderFrame, {filter, Address(processing)}, "RenderFrame");
  CallSlot(kKeepFrameForSave, {filter, kEdit, 3, 3, 24}, "KeepFrameForSave");
  const uint8_t block[2] = {1, 2};
  CallSlot(kRestoreProjectData, {filter, kEdit, Address(block), 2}, "RestoreProjectData");
  int32_t length = 0;
  fakeHost.frameCount = 2;
  CallSlot(kStoreProjectData, {filter, kEdit, 0, Address(&length)}, "StoreProjectData");
  char title[32] = "title";
  CallSlot(kAppendTitleStatus, {filter, kEdit, 1, Address(title)}, "AppendTitleStatus");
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
