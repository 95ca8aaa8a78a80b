// The edit session: every transition the host causes, what each state answers, and the
// window procedure's dispatch with the questions it puts to the host.
#include "cadence/edit_session.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "abi/editor_abi.h"
#include "cadence_fixture.h"

namespace cadence {
namespace {

using State = EditSession::State;
using test::DefaultPattern;
using test::Entries;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// The host's side of the questions, with every question written down in order.
class RecordingEditor final : public EditorQueries {
 public:
  int32_t CurrentFrame() override {
    asked.push_back("current frame");
    return currentFrame;
  }
  bool CtrlHeld() override {
    asked.push_back("ctrl");
    return ctrl;
  }
  int32_t FrameCount() override {
    asked.push_back("frame count");
    return frameCount;
  }

  int32_t currentFrame = 0;
  bool ctrl = false;
  int32_t frameCount = 0;
  std::vector<std::string> asked;
};

// One source picture for every request: enough for a render to take place.
class OnePicture final : public SourceFrameProvider {
 public:
  const uint8_t* PictureAt(int32_t, int32_t) override { return pixels; }
  uint8_t pixels[kBytesPerPixel] = {};
};

enum class Event {
  kStartup,
  kStartupNoRoom,
  kShutdown,
  kOpen,
  kRender,
  kRestore,
  kClose,
  kButton,
  kKey
};

class EditSessionTest : public ::testing::Test {
 protected:
  void TearDown() override { session.Shutdown(); }

  void Cause(Event event) {
    RecordingEditor editor;
    uint8_t out[kBytesPerPixel] = {};
    OnePicture sources;
    const uint8_t block[3] = {4, 4, 4};
    switch (event) {
      case Event::kStartup:
        return session.Startup(10);
      case Event::kStartupNoRoom:
        return session.Startup(0);
      case Event::kShutdown:
        return session.Shutdown();
      case Event::kOpen:
        return session.OpenEdit();
      case Event::kRender:
        return session.RenderFrame({out, 1, 1, 1}, 3, false, sources);
      case Event::kRestore:
        return session.RestoreProject(block, 3);
      case Event::kClose:
        return session.CloseEdit();
      case Event::kButton:
        session.HandleMessage(WM_COMMAND, editor_abi::ResetButtonId, editor);
        return;
      case Event::kKey:
        session.HandleMessage(editor_abi::MsgMainKeyDown, VK_INSERT, editor);
        return;
    }
  }

  EditSession session;
};

struct TransitionCase {
  const char* name;
  std::vector<Event> events;
  State state;  // after the last event; every answer below follows from the edit's state
  bool inUse;   // keys act, there is something to store, the title shows a phase
};

const TransitionCase kTransitionCases[] = {
    {"Loaded", {}, State::kNoTable, false},
    {"StartedUp", {Event::kStartup}, State::kNotShown, false},
    {"StartedWithoutRoom", {Event::kStartupNoRoom}, State::kNoTable, false},
    {"OpenedNotShown", {Event::kStartup, Event::kOpen}, State::kNotShown, false},
    {"RenderedIsInUse", {Event::kStartup, Event::kOpen, Event::kRender}, State::kInUse, true},
    {"RestoredIsInUse", {Event::kStartup, Event::kOpen, Event::kRestore}, State::kInUse, true},
    {"ClosedBeforeShown", {Event::kStartup, Event::kClose}, State::kClosed, false},
    {"InUseThenClosed", {Event::kStartup, Event::kRender, Event::kClose}, State::kClosed, false},
    {"ClosedThenRendered",
     {Event::kStartup, Event::kRender, Event::kClose, Event::kRender},
     State::kInUse,
     true},
    {"ClosedThenRestored",
     {Event::kStartup, Event::kRender, Event::kClose, Event::kRestore},
     State::kInUse,
     true},
    // Opening a new edit resets the entries, not the state: phases restored before the
    // message was sent, or a frame rendered, still count.
    {"InUseThenOpened", {Event::kStartup, Event::kRender, Event::kOpen}, State::kInUse, true},
    {"ClosedThenOpened",
     {Event::kStartup, Event::kRender, Event::kClose, Event::kOpen},
     State::kClosed,
     false},
    // Neither the button nor a key changes the state, whichever it is.
    {"ButtonNotShown", {Event::kStartup, Event::kButton}, State::kNotShown, false},
    {"ButtonInUse", {Event::kStartup, Event::kRender, Event::kButton}, State::kInUse, true},
    {"ButtonClosed",
     {Event::kStartup, Event::kRender, Event::kClose, Event::kButton},
     State::kClosed,
     false},
    {"KeyInUse", {Event::kStartup, Event::kRestore, Event::kKey}, State::kInUse, true},
    {"KeyClosed",
     {Event::kStartup, Event::kRestore, Event::kClose, Event::kKey},
     State::kClosed,
     false},
    // Shut-down drops the table and keeps the edit's state for the next start-up.
    {"InUseShutDown", {Event::kStartup, Event::kRender, Event::kShutdown}, State::kNoTable, true},
    {"InUseRestarted",
     {Event::kStartup, Event::kRender, Event::kShutdown, Event::kStartup},
     State::kInUse,
     true},
    {"ClosedRestarted",
     {Event::kStartup, Event::kRender, Event::kClose, Event::kShutdown, Event::kStartup},
     State::kClosed,
     false},
    {"StartedTwice", {Event::kStartup, Event::kRestore, Event::kStartup}, State::kInUse, true},
    // Without a table the edit still moves on: rendering or restoring puts it in use.
    {"RenderedWithoutTable", {Event::kRender}, State::kNoTable, true},
    {"RestoredWithoutTable", {Event::kStartupNoRoom, Event::kRestore}, State::kNoTable, true},
    {"ClosedWithoutTable", {Event::kRender, Event::kClose}, State::kNoTable, false},
};

class TransitionTest : public EditSessionTest,
                       public ::testing::WithParamInterface<TransitionCase> {};

TEST_P(TransitionTest, ReachesStateAndAnswersForIt) {
  const TransitionCase& c = GetParam();
  for (const Event event : c.events) Cause(event);
  EXPECT_EQ(session.Current(), c.state);
  EXPECT_EQ(session.KeysAct(), c.inUse);
  EXPECT_EQ(session.HasPhasesToStore(), c.inUse);
  int32_t phase = -1;
  EXPECT_EQ(session.TitlePhase(2, &phase), c.inUse);
  EXPECT_EQ(phase, c.inUse ? session.Phases().PhaseAt(2) : -1) << "title phase written";
}

INSTANTIATE_TEST_SUITE_P(Cases, TransitionTest, ::testing::ValuesIn(kTransitionCases),
                         test::RowName());

TEST_F(EditSessionTest, TransitionsChangeOnlyTheEntriesTheySay) {
  Cause(Event::kStartup);
  EXPECT_THAT(test::TableEntries(session.Phases()), ElementsAreArray(Entries(10, 0)));
  Cause(Event::kOpen);
  EXPECT_THAT(test::TableEntries(session.Phases()), ElementsAreArray(DefaultPattern(10)));
  Cause(Event::kRestore);
  const Entries restored = {4, 4, 4, 3, 4, 0, 1, 2, 3, 4};
  EXPECT_THAT(test::TableEntries(session.Phases()), ElementsAreArray(restored));
  for (const Event event : {Event::kRender, Event::kClose, Event::kKey})
    Cause(event);  // a key after closing does nothing
  EXPECT_THAT(test::TableEntries(session.Phases()), ElementsAreArray(restored));
  Cause(Event::kButton);
  EXPECT_THAT(test::TableEntries(session.Phases()), ElementsAreArray(DefaultPattern(10)));
  Cause(Event::kShutdown);
  EXPECT_EQ(session.Phases().Capacity(), 0);
  EXPECT_EQ(session.Phases().Entries(), nullptr);
}

// Restoring takes the edit into use whatever the block holds.
TEST_F(EditSessionTest, AnyRestoreTakesEditIntoUse) {
  const uint8_t block[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  const struct {
    const uint8_t* block;
    uint32_t length;
  } rows[] = {{block, 0}, {nullptr, 0}, {nullptr, 100}, {block, 0xFFFFFFFF}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.length);
    session.Startup(4);
    session.CloseEdit();
    session.RestoreProject(row.block, row.length);
    EXPECT_EQ(session.Current(), State::kInUse);
  }
}

TEST_F(EditSessionTest, StoreAsksForFrameCountOnlyWhenInUse) {
  session.Startup(12);
  session.OpenEdit();
  RecordingEditor editor;
  editor.frameCount = 250;
  constexpr int32_t kUntouched = 0x7EADBEEF;
  int32_t length = kUntouched;
  std::vector<uint8_t> block(16, 0xEE);
  EXPECT_FALSE(session.StoreProject(editor, block.data(), &length));
  EXPECT_TRUE(editor.asked.empty());
  EXPECT_EQ(length, kUntouched);
  EXPECT_THAT(block, ElementsAreArray(Entries(16, 0xEE)));

  session.RestoreProject(nullptr, 0);
  editor.frameCount = 7;
  EXPECT_TRUE(session.StoreProject(editor, nullptr, &length));
  EXPECT_EQ(length, 7);
  EXPECT_TRUE(session.StoreProject(editor, block.data(), &length));
  EXPECT_THAT(editor.asked, ElementsAre("frame count", "frame count"));
  EXPECT_THAT(block, ElementsAre(0, 1, 2, 3, 4, 0, 1, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE,
                                 0xEE, 0xEE));
  // The block never outgrows the table, whatever the host says the edit holds.
  editor.frameCount = 250;
  EXPECT_TRUE(session.StoreProject(editor, nullptr, &length));
  EXPECT_EQ(length, 12);
}

// The window procedure: one row per message, in use or not, with the result, the questions
// put to the host and the entries afterwards (a table of 8 entries of 7, current frame 3).
struct MessageCase {
  const char* name;
  bool inUse;
  uint32_t message;
  uint32_t wParam;
  bool ctrl;
  int32_t result;
  std::vector<std::string> asked;
  Entries after;
};

const Entries kDefault8 = DefaultPattern(8);

const MessageCase kMessageCases[] = {
    {"ButtonNotInUse", false, WM_COMMAND, editor_abi::ResetButtonId, false, 1, {}, kDefault8},
    {"ButtonWithNotificationCode",
     true,
     WM_COMMAND,
     0x00010000 | editor_abi::ResetButtonId,
     false,
     1,
     {},
     kDefault8},
    {"OtherCommand",
     true,
     WM_COMMAND,
     editor_abi::ResetButtonId + 1,
     false,
     0,
     {},
     {7, 7, 7, 7, 7, 7, 7, 7}},
    {"EditOpened", false, editor_abi::MsgEditOpened, 0, false, 0, {}, kDefault8},
    {"EditClosed", true, editor_abi::MsgEditClosed, 0, false, 0, {}, {7, 7, 7, 7, 7, 7, 7, 7}},
    {"HomeNotInUse",
     false,
     editor_abi::MsgMainKeyDown,
     VK_HOME,
     false,
     0,
     {},
     {7, 7, 7, 7, 7, 7, 7, 7}},
    {"Home",
     true,
     editor_abi::MsgMainKeyDown,
     VK_HOME,
     false,
     1,
     {"current frame", "ctrl"},
     {7, 7, 7, 0, 1, 2, 3, 4}},
    {"CtrlHome",
     true,
     editor_abi::MsgMainKeyDown,
     VK_HOME,
     true,
     1,
     {"current frame", "ctrl"},
     {2, 3, 4, 0, 1, 2, 3, 4}},
    {"Insert",
     true,
     editor_abi::MsgMainKeyDown,
     VK_INSERT,
     false,
     1,
     {"current frame", "ctrl"},
     {7, 7, 7, 3, 3, 3, 3, 3}},
    {"CtrlDelete",
     true,
     editor_abi::MsgMainKeyDown,
     VK_DELETE,
     true,
     1,
     {"current frame", "ctrl"},
     {1, 1, 1, 1, 1, 1, 1, 1}},
    // The key code is compared whole: a higher bit set matches no key, though the host has
    // been asked for the current frame by then.
    {"HomeWithHighBit",
     true,
     editor_abi::MsgMainKeyDown,
     0x100 | VK_HOME,
     false,
     0,
     {"current frame"},
     {7, 7, 7, 7, 7, 7, 7, 7}},
    {"KeyA",
     true,
     editor_abi::MsgMainKeyDown,
     0x41,
     false,
     0,
     {"current frame"},
     {7, 7, 7, 7, 7, 7, 7, 7}},
    {"BeforeEditOpened",
     true,
     editor_abi::MsgEditOpened - 1,
     0,
     false,
     0,
     {},
     {7, 7, 7, 7, 7, 7, 7, 7}},
    {"AfterEditClosed",
     true,
     editor_abi::MsgEditClosed + 1,
     0,
     false,
     0,
     {},
     {7, 7, 7, 7, 7, 7, 7, 7}},
    {"BeforeKeyDown",
     true,
     editor_abi::MsgMainKeyDown - 1,
     VK_HOME,
     false,
     0,
     {},
     {7, 7, 7, 7, 7, 7, 7, 7}},
    {"AfterKeyDown",
     true,
     editor_abi::MsgMainKeyDown + 1,
     VK_HOME,
     false,
     0,
     {},
     {7, 7, 7, 7, 7, 7, 7, 7}},
};

class MessageTest : public EditSessionTest, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(MessageTest, RunsCommandAndAsksOnlyWhatItNeeds) {
  const MessageCase& c = GetParam();
  session.Startup(8);
  const Entries sevens(8, 7);
  session.RestoreProject(sevens.data(), 8);
  if (!c.inUse) session.CloseEdit();
  const State before = session.Current();
  RecordingEditor editor;
  editor.currentFrame = 3;
  editor.ctrl = c.ctrl;

  EXPECT_EQ(session.HandleMessage(c.message, c.wParam, editor), c.result);
  EXPECT_THAT(editor.asked, ElementsAreArray(c.asked));
  EXPECT_THAT(test::TableEntries(session.Phases()), ElementsAreArray(c.after));
  EXPECT_EQ(session.Current(), c.message == editor_abi::MsgEditClosed ? State::kClosed : before);
}

INSTANTIATE_TEST_SUITE_P(Cases, MessageTest, ::testing::ValuesIn(kMessageCases), test::RowName());

}  // namespace
}  // namespace cadence
