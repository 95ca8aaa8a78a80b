// StoreProjectData and RestoreProjectData: the phases as the editor keeps them in its project.
#include <string>
#include <vector>

#include "fake_host.h"
#include "harness.h"
#include "host_layout.h"
#include "plugin.h"
#include "render_check.h"
#include "test_cases.h"

namespace testhost {
namespace {

// Fills the bytes of a buffer that the plug-in must not write, so any stray write shows.
constexpr uint8_t kCanary = 0xEE;

void StoreLengthAndBlock() {
  StartSession();
  HandleMessage(message::kEditOpened, 0);
  // Restoring an empty block sets tableInUse and leaves every entry at the default pattern.
  WriteTable({});
  fakeHost.frameCount = 250;

  // The log is cleared so that only StoreProjectData's own calls are counted.
  ForgetCalls();
  int32_t length = -1;
  CheckEq(StoreProjectData(kEdit, nullptr, &length), 1, "result with a null buffer");
  CheckEq(length, 250, "length with a null buffer");
  const std::vector<ServiceCall> calls = fakeHost.calls;
  if (Check(calls.size() == 1 && calls[0].service == Service::kFrameCount,
            "StoreProjectData must make exactly one call, to FetchFrameCount"))
    CheckEq(calls[0].edit, kEdit, "edit handle given to FetchFrameCount");

  // The buffer is 50 bytes longer than the 250 entries, so a write past the reported length hits
  // canaries.
  std::vector<uint8_t> block(300, kCanary);
  length = -1;
  CheckEq(StoreProjectData(kEdit, block, &length), 1, "result with a buffer");
  CheckEq(length, 250, "length with a buffer");
  std::vector<uint8_t> want = DefaultPattern(250);
  want.resize(300, kCanary);
  Check(block == want, "the block is not entries 0 to 249 with the rest untouched");

  // 7 frames of the default pattern: 00 01 02 03 04 00 01.
  fakeHost.frameCount = 7;
  // Eight bytes for seven frames, so the last byte must stay a canary.
  block.assign(8, kCanary);
  CheckEq(StoreProjectData(kEdit, block, &length), 1, "result for 7 frames");
  CheckEq(length, 7, "length for 7 frames");
  Check(std::vector<uint8_t>(block.begin(), block.begin() + 8) ==
            std::vector<uint8_t>{0, 1, 2, 3, 4, 0, 1, kCanary},
        "block of 7 frames");

  fakeHost.frameCount = 0;
  block.assign(8, kCanary);
  CheckEq(StoreProjectData(kEdit, block, &length), 1, "result for 0 frames");
  CheckEq(length, 0, "length for 0 frames");
  // With zero frames the length must be 0, and not one byte of the buffer may change.
  Check(block == std::vector<uint8_t>(8, kCanary), "a block of 0 frames wrote bytes");
}

void RestoreIntoFirstEntries() {
  StartSession(10);
  HandleMessage(message::kEditOpened, 0);
  const uint8_t block[] = {4, 4, 4};
  CheckEq(RestoreProjectData(kEdit, block, 3), 1, "RestoreProjectData result");
  // Only entries 0 to 2 change; entries 3 to 9 keep the default i mod 5, that is 3 4 0 1 2 3 4.
  Check(ReadTable(10) == std::vector<uint8_t>{4, 4, 4, 3, 4, 0, 1, 2, 3, 4},
        "table after restoring 04 04 04");
  // ReadTable puts back the calls it found, so this count covers only the edit-opened message and
  // the restore.
  CheckEq(static_cast<int64_t>(fakeHost.calls.size()), 0, "service calls of RestoreProjectData");

  // A block brought back is taken as it is, any byte value, and stored again unchanged.
  const std::vector<uint8_t> odd = {0, 7, 255, 5, 128, 9, 1, 2, 3, 200};
  WriteTable(odd);
  Check(ReadTable(10) == odd, "bytes above 4 not kept as restored");
}

// A non-null empty block, a null empty block and a null block of 100 bytes are tried, with the
// edit closed between them to clear tableInUse each time.
void RestoreEmptyBlock() {
  StartSession();
  HandleMessage(message::kEditOpened, 0);
  const uint8_t unused = 3;
  CheckEq(RestoreProjectData(kEdit, &unused, 0), 1, "result for an empty block");
  Check(TableInUse(), "an empty block did not set tableInUse");
  HandleMessage(message::kEditClosed, 0);
  CheckEq(RestoreProjectData(kEdit, nullptr, 0), 1, "result for a null empty block");
  Check(TableInUse(), "a null empty block did not set tableInUse");
  HandleMessage(message::kEditClosed, 0);
  CheckEq(RestoreProjectData(kEdit, nullptr, 100), 1, "result for a null block of 100 bytes");
  Check(TableInUse(), "a null block of 100 bytes did not set tableInUse");
  // All three blocks leave the default entries unchanged.
  Check(ReadTable() == DefaultPattern(), "an empty or null block changed entries");
}

void RestoredValuesAboveFour() {
  StartSession();
  std::vector<uint8_t> entries = DefaultPattern();
  entries[10] = 7;
  entries[11] = 200;
  entries[12] = 0;
  WriteTable(entries);
  // Neither 7 nor 200 is phase 0 or 1, so both frames must pass through.
  RenderAndCheck(10, Build::kPassThrough, false, {}, "stored 7");
  RenderAndCheck(11, Build::kPassThrough, true, {}, "stored 200");
  fakeHost.currentFrame = 10;
  CheckEq(HandleMessage(message::kMainKeyDown, message::kInsert), 1, "Insert result");
  std::vector<uint8_t> want = entries;
  // Insert at frame 10 adds 1 mod 5 to each entry from 10 on: 7 becomes 3, 200 becomes 1 and 0
  // becomes 1.
  for (size_t i = 10; i < want.size(); ++i) want[i] = static_cast<uint8_t>((want[i] + 1) % 5);
  Check(ReadTable() == want, "Insert did not bring 7 to 3 and 200 to 1");
}

const TestCase kCases[] = {
    {"StoreProjectData reports the frame count and copies that many entries", StoreLengthAndBlock},
    {"RestoreProjectData fills the first entries, any byte value", RestoreIntoFirstEntries},
    {"RestoreProjectData of an empty or null block sets tableInUse only", RestoreEmptyBlock},
    {"restored phases above 4 pass through and shift back into range", RestoredValuesAboveFour},
};

}  // namespace

// The cases are returned as a view of the static array, which outlives every caller.
std::span<const TestCase> ProjectDataCases() { return kCases; }

}  // namespace testhost
