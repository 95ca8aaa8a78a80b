// Start-up, exit and the in-use flag, the state every other callback stands on.
#include <cstring>
#include <vector>

#include "fake_host.h"
#include "harness.h"
#include "host_layout.h"
#include "plugin.h"
#include "render_check.h"
#include "test_cases.h"

namespace testhost {
namespace {

void StartupTakesCapacityFromSystemInfo() {
  StartSession();
  Shutdown();
  // Calls made by StartSession and Shutdown are dropped, so only Startup's own calls are counted
  // below.
  ForgetCalls();
  // Startup must take its capacity from this value, which FetchSystemInfo reports at byte 28 of
  // its record.
  fakeHost.maxFrames = 1000;
  CheckEq(Startup(), 1, "Startup result");
  const std::vector<ServiceCall> calls = fakeHost.calls;
  if (Check(calls.size() == 1 && calls[0].service == Service::kSystemInfo,
            "Startup must make exactly one call, to FetchSystemInfo")) {
    CheckEq(calls[0].edit, 0, "edit handle given to FetchSystemInfo");
    Check(calls[0].record != nullptr, "FetchSystemInfo got no record");
  }
  Check(!TableInUse(), "Startup set tableInUse");
  // 1000 entries, all 0; a longer count stops at them.
  fakeHost.frameCount = 1001;
  std::vector<uint8_t> block(1001, 0xEE);
  int32_t length = 0;
  // Writing no entries keeps Startup's zeros for the check below. StoreProjectData would hold back
  // while the table is not in use, as GatedUntilFirstRenderOrRestore checks.
  WriteTable({});
  CheckEq(StoreProjectData(kEdit, block, &length), 1, "StoreProjectData result");
  CheckEq(length, 1000, "length of the block, capacity from byte 28");
  Check(std::vector<uint8_t>(block.begin(), block.begin() + 1000) == std::vector<uint8_t>(1000, 0),
        "entries after Startup are not all 0");
  CheckEq(block[1000], 0xEE, "byte past capacity");
}

void StartupAndShutdownKeepTableInUse() {
  StartSession();
  WriteTable({1, 2, 3});
  // The flag set before Shutdown must survive the pair, while the entries start again at 0.
  CheckEq(Shutdown(), 1, "Shutdown result");
  CheckEq(Startup(), 1, "Startup result");
  Check(TableInUse(), "Shutdown and Startup cleared tableInUse");
  Check(ReadTable(8) == std::vector<uint8_t>(8, 0),
        "a new table does not start with every entry 0");
  // Edit closed clears the flag, and the Shutdown and Startup after it must not set it again.
  HandleMessage(message::kEditClosed, 0);
  Shutdown();
  Startup();
  Check(!TableInUse(), "Shutdown and Startup set tableInUse");
}

// After Shutdown there is no table: every callback still answers and touches nothing.
void ShutdownTwiceThenCallbacks() {
  StartSession();
  WriteTable(std::vector<uint8_t>(4096, 3));
  CheckEq(Shutdown(), 1, "first Shutdown");
  CheckEq(Shutdown(), 1, "Shutdown with no table");
  // With no table the expected builds match frame mod 5. Frame 7 gives phase 2 and passes through;
  // frame 5 gives phase 0 and is woven, as in RenderFollowsCommands.
  RenderAndCheck(7, Build::kPassThrough, false, {}, "frame 7 without a table");
  RenderAndCheck(5, Build::kWoven, false, {}, "frame 5 without a table");
  const uint8_t block[4] = {1, 1, 1, 1};
  CheckEq(RestoreProjectData(kEdit, block, 4), 1, "RestoreProjectData without a table");
  fakeHost.frameCount = 4;
  // The buffer is prefilled with 9 so any stored byte would show, and the length must come back as
  // 0 from -1.
  uint8_t out[4] = {9, 9, 9, 9};
  int32_t length = -1;
  CheckEq(StoreProjectData(kEdit, out, &length), 1, "StoreProjectData without a table");
  CheckEq(length, 0, "length stored without a table");
  CheckEq(out[0], 9, "byte stored without a table");
  fakeHost.currentFrame = 2;
  CheckEq(HandleMessage(message::kMainKeyDown, message::kInsert), 1, "Insert without a table");
  CheckEq(HandleMessage(message::kCommand, message::kResetButtonId), 1, "button without a table");
  CheckEq(Startup(), 1, "Startup after two Shutdowns");
  // A Startup after the double Shutdown must make a full 4096-entry table of zeros.
  Check(ReadTable() == std::vector<uint8_t>(4096, 0), "table after a new Startup");
}

// Straight after loading nothing has set the flag: the gated callbacks hold back.
// A second Startup gives the first table back and starts a new one, all 0.
void StartupTwice() {
  StartSession();
  WriteTable(std::vector<uint8_t>(4096, 3));
  // The second table gets capacity 100, while the first still holds 4096 entries of 3.
  fakeHost.maxFrames = 100;
  CheckEq(Startup(), 1, "second Startup");
  Check(ReadTable(100) == std::vector<uint8_t>(100, 0), "the second table does not start at 0");
  fakeHost.frameCount = 4096;
  int32_t length = -1;
  // With no buffer only the length is checked. It must be 100, the new capacity, below the 4096
  // frames asked for.
  StoreProjectData(kEdit, nullptr, &length);
  CheckEq(length, 100, "capacity of the second table");
}

// Tables of 1 MiB, made 4200 times each way: storage kept back would need more than the
// 4 GiB a 32-bit process can address, and the last table could not be made.
void StorageGivenBack() {
  constexpr int32_t kMiB = 1 << 20;
  StartSession();
  fakeHost.maxFrames = kMiB;
  for (int i = 0; i < 4200; ++i) {
    Shutdown();
    Startup();
  }
  // Each Startup without a Shutdown before it must also free the table it replaces.
  for (int i = 0; i < 4200; ++i) Startup();
  fakeHost.frameCount = kMiB;
  WriteTable({});
  int32_t length = -1;
  StoreProjectData(kEdit, nullptr, &length);
  CheckEq(length, kMiB, "capacity of the last table");
}

void GatedUntilFirstRenderOrRestore() {
  // The module is loaded fresh, so nothing has set its in-use flag yet; fakeHost is reset to
  // match.
  if (!Check(ReloadPlugin(), "the module did not load again")) return;
  fakeHost = FakeHost{};
  CheckEq(Startup(), 1, "Startup result");
  HandleMessage(message::kEditOpened, 0);
  ForgetCalls();

  // A sentinel: reading it back unchanged shows the length word was never written.
  constexpr int32_t kUntouched = 0x7EADBEEF;
  int32_t length = kUntouched;
  std::vector<uint8_t> block(16, 0xEE);
  fakeHost.frameCount = 16;
  CheckEq(StoreProjectData(kEdit, block, &length), 0, "StoreProjectData result");
  CheckEq(length, kUntouched, "length word");
  Check(block == std::vector<uint8_t>(16, 0xEE), "StoreProjectData wrote into the buffer");
  // Holding back means no service call at all, not even for the frame count.
  CheckEq(static_cast<int64_t>(fakeHost.calls.size()), 0, "service calls of StoreProjectData");

  char title[32] = "title";
  CheckEq(AppendTitleStatus(kEdit, 3, title), 1, "AppendTitleStatus result");
  Check(std::strcmp(title, "title") == 0, "AppendTitleStatus changed the title");

  // Each key must return 0 without asking for the current frame.
  for (uint32_t key : {message::kHome, message::kInsert, message::kDelete})
    CheckEq(HandleMessage(message::kMainKeyDown, key), 0, "key " + std::to_string(key));
  CheckEq(static_cast<int64_t>(CountCalls(Service::kCurrentFrame)), 0, "FetchCurrentFrame calls");
  Check(ReadTable(16) == DefaultPattern(16), "keys changed the table");
  // Back to a normal session, so later cases do not start from the just-loaded state.
  StartSession();
}

void InUseSetByRenderAndRestoreClearedByClose() {
  StartSession();
  HandleMessage(message::kEditOpened, 0);
  Check(!TableInUse(), "tableInUse set by edit opened");
  RenderAndCheck(3, Build::kPassThrough);
  Check(TableInUse(), "rendering a frame of phase 3 did not set tableInUse");
  CheckEq(HandleMessage(message::kEditClosed, 0), 0, "edit closed result");
  Check(!TableInUse(), "edit closed did not clear tableInUse");
  RenderAndCheck(5, Build::kWoven);
  Check(TableInUse(), "rendering a woven frame did not set tableInUse");
  HandleMessage(message::kEditClosed, 0);
  // An empty block, null with length 0, still counts as a restore: it sets the flag and leaves the
  // entries as they were.
  CheckEq(RestoreProjectData(kEdit, nullptr, 0), 1, "RestoreProjectData result");
  Check(TableInUse(), "restoring an empty block did not set tableInUse");
  Check(ReadTable() == DefaultPattern(), "closing and restoring nothing changed entries");
}

const TestCase kCases[] = {
    {"Startup takes capacity from byte 28 of the system information",
     StartupTakesCapacityFromSystemInfo},
    {"Startup and Shutdown leave tableInUse alone", StartupAndShutdownKeepTableInUse},
    {"Shutdown twice is harmless, and callbacks after it touch nothing",
     ShutdownTwiceThenCallbacks},
    {"Startup twice starts a new table", StartupTwice},
    {"Shutdown and a second Startup give the storage back", StorageGivenBack},
    {"after loading, saving, title and keys wait for a render or restore",
     GatedUntilFirstRenderOrRestore},
    {"tableInUse set by render and restore, cleared by edit closed",
     InUseSetByRenderAndRestoreClearedByClose},
};

}  // namespace

// main passes this to RunCases in its groups list.
std::span<const TestCase> LifecycleCases() { return kCases; }

}  // namespace testhost
