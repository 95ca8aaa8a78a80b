// The native back-end keeps the DLL's rules about its table: keys act only once the table holds
// the open edit's phases, nothing is stored before that, the reset button always works, and
// the table is as large as the edit's capacity.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "abi/editor_abi.h"
#include "cli/cli_error.h"
#include "cli/plugin_backend.h"

namespace cli {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Frames of 1x2 pixels whose first Y is the frame number.
class CountingSource final : public FrameSource {
 public:
  CountingSource() {
    format_.width = 1;
    format_.height = 2;
    planes_.resize(format_.FrameBytes());
  }
  const StreamFormat& Format() const override { return format_; }
  const uint8_t* Next() override {
    planes_[0] = static_cast<uint8_t>(next_++);
    return planes_.data();
  }

 private:
  StreamFormat format_;
  std::vector<uint8_t> planes_;
  int next_ = 0;
};

class LinkedPluginTest : public ::testing::Test {
 protected:
  explicit LinkedPluginTest(int32_t capacity = 12) {
    edit_.window = &window_;
    edit_.dropPreferred = &marks_;
    edit_.maxFrames = capacity;
    edit_.frameCount = capacity;
    plugin_ = OpenPlugin(Options{}, edit_);
    plugin_->Startup();
    plugin_->Send(editor_abi::MsgEditOpened, 0);
  }

  void RenderFirstFrame() {
    window_.Advance(source_);
    std::vector<uint8_t> out(source_.Format().FrameBytes());
    plugin_->Render(0, out.data(), 1, 2, true);
  }

  std::vector<uint8_t> Stored() {
    std::vector<uint8_t> block;
    EXPECT_TRUE(plugin_->StorePhases(&block));
    return block;
  }

  CountingSource source_;
  FrameWindow window_{source_.Format(), 2};
  std::vector<bool> marks_;
  Edit edit_;
  std::unique_ptr<PluginBackend> plugin_;
};

TEST_F(LinkedPluginTest, KeysWaitForTheFirstRenderedFrame) {
  EXPECT_EQ(plugin_->PressKey(3, VK_HOME, false), 0);
  std::vector<uint8_t> block;
  EXPECT_FALSE(plugin_->StorePhases(&block)) << "stored before the table was in use";

  RenderFirstFrame();
  EXPECT_EQ(plugin_->PressKey(3, VK_HOME, false), 1);
  EXPECT_THAT(Stored(), ElementsAre(0, 1, 2, 0, 1, 2, 3, 4, 0, 1, 2, 3));
  EXPECT_EQ(plugin_->PressKey(2, VK_INSERT, true), 1);
  EXPECT_EQ(plugin_->PressKey(11, VK_DELETE, false), 1);
  EXPECT_EQ(plugin_->PressKey(11, 0x41, false), 0) << "a key that is no command";
  EXPECT_THAT(Stored(), ElementsAre(1, 2, 3, 1, 2, 3, 4, 0, 1, 2, 3, 3));
}

TEST_F(LinkedPluginTest, ClosingTheEditStopsKeysAndStoringButNotTheButton) {
  RenderFirstFrame();
  plugin_->Send(editor_abi::MsgEditClosed, 0);
  EXPECT_EQ(plugin_->PressKey(0, VK_INSERT, true), 0);
  std::vector<uint8_t> block;
  EXPECT_FALSE(plugin_->StorePhases(&block));
  // The button's command identifier in the low word, a notification code in the high one.
  EXPECT_EQ(plugin_->Send(WM_COMMAND, 0x00010000 | editor_abi::ResetButtonId), 1);
  EXPECT_EQ(plugin_->Send(WM_COMMAND, editor_abi::ResetButtonId + 1), 0);
  // Restored phases put the table back in use.
  plugin_->RestorePhases({4, 4, 4});
  EXPECT_EQ(plugin_->PressKey(1, VK_HOME, false), 1);
  EXPECT_THAT(Stored(), ElementsAre(4, 0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0));
}

TEST_F(LinkedPluginTest, ButtonResetsEvenBeforeTheTableIsInUse) {
  plugin_->RestorePhases({3, 3, 3, 3});
  plugin_->Send(editor_abi::MsgEditClosed, 0);
  EXPECT_EQ(plugin_->Send(WM_COMMAND, editor_abi::ResetButtonId), 1);
  RenderFirstFrame();
  EXPECT_THAT(Stored(), ElementsAreArray({0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 1}));
}

// The table holds the edit's capacity and no more: a longer block loses its tail, and an edit
// said to be longer stores the table's bytes only.
TEST_F(LinkedPluginTest, TableIsAsLargeAsTheCapacity) {
  std::vector<uint8_t> block(20, 7);
  plugin_->RestorePhases(block);
  edit_.frameCount = 20;
  EXPECT_EQ(Stored(), std::vector<uint8_t>(12, 7));
  edit_.frameCount = 5;
  EXPECT_EQ(Stored(), std::vector<uint8_t>(5, 7));
}

TEST_F(LinkedPluginTest, OpeningAnEditStartsFromTheDefaultPattern) {
  plugin_->RestorePhases({2, 2, 2});
  plugin_->Send(editor_abi::MsgEditOpened, 0);
  EXPECT_THAT(Stored(), ElementsAre(0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 1));
}

// The marks and the pictures come from the edit: frame 1 woven from frames 0 and 1, the drop
// moved to a marked frame.
TEST_F(LinkedPluginTest, RendersAndDecidesFromTheEdit) {
  window_.Advance(source_);
  window_.Advance(source_);
  std::vector<uint8_t> out(source_.Format().FrameBytes(), 0xEE);
  plugin_->Render(1, out.data(), 1, 2, true);
  // Top field first: the odd row comes from the previous frame, the even one from this one.
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(out[6], 0);
  EXPECT_EQ(edit_.missedFetches, 0);

  const auto kept = [&] {
    std::vector<int> frames;
    for (int32_t f = 0; f < 10; ++f)
      if (plugin_->KeepForSave(f, f, 24)) frames.push_back(f);
    return frames;
  };
  EXPECT_THAT(kept(), ElementsAre(0, 1, 2, 3, 5, 6, 7, 8));
  marks_ = {false, false, false, false, false, false, true};
  EXPECT_THAT(kept(), ElementsAre(0, 1, 2, 3, 5, 7, 8, 9));
}

TEST(LinkedPlugin, RefusesAPluginPath) {
  Options options;
  options.plugin = "Velbrin.qvf";
  Edit edit;
  EXPECT_THROW(OpenPlugin(options, edit), CliError);
}

}  // namespace
}  // namespace cli
