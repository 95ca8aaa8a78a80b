// The filter table linked into a native program, with the portable stand-ins of the two system
// calls: the title's suffix and the Ctrl key, as the DLL's Win32 calls give them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "abi/editor_abi.h"
#include "host/filter_table.h"
#include "host/system_calls.h"

namespace {

int32_t VELBRIN_CDECL SystemInfo(editor_abi::EditHandle, editor_abi::SystemInfoRecord* info) {
  info->maxFrames = 8;
  return 1;
}
int32_t VELBRIN_CDECL CurrentFrame(editor_abi::EditHandle) { return 4; }
int32_t VELBRIN_CDECL FrameCount(editor_abi::EditHandle) { return 8; }

class LinkedFilterTableTest : public ::testing::Test {
 protected:
  LinkedFilterTableTest() : record_(*GetFilterTable()) {
    services_.fetchSystemInfo = SystemInfo;
    services_.fetchCurrentFrame = CurrentFrame;
    services_.fetchFrameCount = FrameCount;
    record_.hostServices = &services_;
    record_.startup(&record_);
  }
  ~LinkedFilterTableTest() override {
    Send(editor_abi::MsgEditClosed, 0);
    record_.shutdown(&record_);
  }

  int32_t Send(uint32_t message, uint32_t wParam) {
    return record_.windowProc(nullptr, message, wParam, 0, nullptr, &record_);
  }
  std::string Title(int32_t frame) {
    char title[32] = "clip";
    record_.appendTitleStatus(&record_, nullptr, frame, title);
    return title;
  }
  std::vector<uint8_t> Stored() {
    std::vector<uint8_t> block(8);
    int32_t length = 0;
    record_.storeProjectData(&record_, nullptr, block.data(), &length);
    return block;
  }

  editor_abi::HostServiceTable services_{};
  editor_abi::FilterTable record_;
};

TEST_F(LinkedFilterTableTest, TitleGainsThePhaseOnlyWhileTheTableIsInUse) {
  EXPECT_EQ(Title(0), "clip");
  const std::vector<uint8_t> block = {3, 200};
  record_.restoreProjectData(&record_, nullptr, block.data(), 2);
  // " 周期:" in Shift-JIS, then the stored byte in decimal.
  EXPECT_EQ(Title(0), "clip \x8E\xFC\x8A\xFA:3");
  EXPECT_EQ(Title(1), "clip \x8E\xFC\x8A\xFA:200");
  Send(editor_abi::MsgEditClosed, 0);
  EXPECT_EQ(Title(0), "clip");
}

TEST_F(LinkedFilterTableTest, CtrlIsHeldUntilLetGo) {
  const std::vector<uint8_t> block(8, 0);
  record_.restoreProjectData(&record_, nullptr, block.data(), 8);
  host::HoldCtrl(true);
  EXPECT_EQ(Send(editor_abi::MsgMainKeyDown, VK_INSERT), 1);
  host::HoldCtrl(false);
  EXPECT_EQ(Send(editor_abi::MsgMainKeyDown, VK_INSERT), 1);
  // Ctrl shifted every frame; without it only those from the current frame (4) on.
  EXPECT_EQ(Stored(), std::vector<uint8_t>({1, 1, 1, 1, 2, 2, 2, 2}));
}

}  // namespace
