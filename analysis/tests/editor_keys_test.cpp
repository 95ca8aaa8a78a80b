// The keys the report names, pressed in the editor's order on a freshly opened edit, leave the
// phases asked for: Insert and Delete are the plug-in's own keys for the steps they stand for.
#include "analysis/editor_keys.h"

#include <gtest/gtest.h>

#include <vector>

#include "abi/editor_abi.h"
#include "cadence/edit_session.h"

namespace analysis {
namespace {

class Editor final : public cadence::EditorQueries {
 public:
  int32_t CurrentFrame() override { return frame; }
  bool CtrlHeld() override { return false; }
  int32_t FrameCount() override { return 0; }
  int32_t frame = 0;
};

TEST(EditorKeysTest, PressedInTheEditorTheyGiveThePhases) {
  // One step back at frame 0, two at frame 3, one at frame 7, two forward at frame 9.
  const std::vector<uint8_t> want = {4, 0, 1, 0, 1, 2, 3, 3, 4, 2, 3, 4};
  const std::vector<KeyPress> keys = KeysForPhases(want);
  ASSERT_EQ(keys.size(), 6u);
  cadence::EditSession session;
  session.Startup(16);
  session.OpenEdit();
  session.RestoreProject(nullptr, 0);  // the edit is on show, so the keys act
  Editor editor;
  for (const KeyPress& k : keys) {
    editor.frame = k.frame;
    EXPECT_EQ(session.HandleMessage(editor_abi::MsgMainKeyDown,
                                    k.key == EditorKey::kInsert ? VK_INSERT : VK_DELETE, editor),
              1);
  }
  const uint8_t* entries = session.Phases().Entries();
  EXPECT_EQ(std::vector<uint8_t>(entries, entries + want.size()), want);
  session.Shutdown();
}

}  // namespace
}  // namespace analysis
