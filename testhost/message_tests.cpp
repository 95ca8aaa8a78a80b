// HandleMessage: every row of the dispatch, the key commands on the table, and what each asks
// of the editor.
#include <string>
#include <vector>

#include "backend.h"
#include "fake_host.h"
#include "harness.h"
#include "host_layout.h"
#include "plugin.h"
#include "render_check.h"
#include "test_cases.h"

namespace testhost {
namespace {

using namespace message;

// Every entry is 3, unlike the default pattern, so a reset or any changed entry shows in a
// comparison.
const std::vector<uint8_t> kAllThrees(4096, 3);

// Formats at most `shown` entries and adds " ..." when there are more, keeping failure lines
// short.
std::string Table(const std::vector<uint8_t>& entries, size_t shown = 12) {
  std::string text;
  for (size_t i = 0; i < entries.size() && i < shown; ++i)
    text.append(" ").append(std::to_string(entries[i]));
  return text + (entries.size() > shown ? " ..." : "");
}

void ResetButtonWhateverHighBits() {
  StartSession();
  // Only the low 16 bits must name the button, so 0xFFFF0000 | 12004 still resets.
  for (uint32_t high : {0x00000000u, 0x00010000u, 0x03000000u, 0xFFFF0000u}) {
    WriteTable(kAllThrees);
    // Closed first so the flag is clear, which lets the case see that the button does not set it.
    HandleMessage(kEditClosed, 0);
    ForgetCalls();
    CheckEq(HandleMessage(kCommand, high | kResetButtonId, 0x12345678), 1,
            "button with high bits " + Hex(high));
    CheckEq(static_cast<int64_t>(fakeHost.calls.size()), 0, "service calls of the button");
    Check(!TableInUse(), "the button set tableInUse");
    Check(ReadTable() == DefaultPattern(), "the button did not reset the table");
  }
  // And while the table is in use.
  WriteTable(kAllThrees);
  CheckEq(HandleMessage(kCommand, kResetButtonId), 1, "button while in use");
  Check(TableInUse(), "the button cleared tableInUse");
  Check(ReadTable() == DefaultPattern(), "the button did not reset the table in use");
}

void OtherCommandIdsDoNothing() {
  StartSession();
  WriteTable(kAllThrees);
  // These are the neighbours of 12004, plus values with an id in the wrong half. 0x2EE40000 is
  // 12004 shifted into the high 16 bits, and 0x00012EE5 is 12005 with a high bit set.
  for (uint32_t id : {12003u, 12005u, 0u, 1u, 0xFFFFu, 0x2EE40000u, 0x00012EE5u}) {
    ForgetCalls();
    CheckEq(HandleMessage(kCommand, id), 0, "command " + Hex(id));
    CheckEq(static_cast<int64_t>(fakeHost.calls.size()), 0, "service calls of command " + Hex(id));
  }
  Check(TableInUse(), "another command cleared tableInUse");
  Check(ReadTable() == kAllThrees, "another command changed the table");
}

void EditOpenedResetsKeepsFlag() {
  StartSession();
  WriteTable(kAllThrees);
  CheckEq(HandleMessage(kEditOpened, 0), 0, "edit opened result");
  Check(TableInUse(), "edit opened cleared tableInUse");
  Check(ReadTable() == DefaultPattern(), "edit opened did not reset the table in use");
  WriteTable(kAllThrees);
  HandleMessage(kEditClosed, 0);
  CheckEq(HandleMessage(kEditOpened, 0), 0, "edit opened result while not in use");
  Check(!TableInUse(), "edit opened set tableInUse");
  Check(ReadTable() == DefaultPattern(), "edit opened did not reset the table");
}

void EditClosedKeepsEntries() {
  StartSession();
  WriteTable(kAllThrees);
  ForgetCalls();
  CheckEq(HandleMessage(kEditClosed, 0), 0, "edit closed result");
  CheckEq(static_cast<int64_t>(fakeHost.calls.size()), 0, "service calls of edit closed");
  Check(!TableInUse(), "edit closed left tableInUse set");
  Check(ReadTable() == kAllThrees, "edit closed changed the table");
}

void KeysWaitForTableInUse() {
  StartSession();
  WriteTable(kAllThrees);
  // Closing clears the flag, so each key below, with or without Ctrl, must return 0 before it even
  // asks for the current frame.
  HandleMessage(kEditClosed, 0);
  fakeHost.currentFrame = 7;
  for (bool ctrl : {false, true}) {
    SetCtrlHeld(ctrl);
    for (uint32_t key : {kHome, kInsert, kDelete}) {
      ForgetCalls();
      CheckEq(HandleMessage(kMainKeyDown, key), 0, "key " + Hex(key) + (ctrl ? " with Ctrl" : ""));
      CheckEq(static_cast<int64_t>(fakeHost.calls.size()), 0, "service calls of key " + Hex(key));
    }
  }
  SetCtrlHeld(false);
  Check(!TableInUse(), "a key set tableInUse");
  Check(ReadTable() == kAllThrees, "a key changed the table while not in use");
}

// One expected outcome: the key, whether Ctrl is held, and the 12 entries afterwards.
struct CommandRow {
  const char* name;
  uint32_t key;
  bool ctrl;
  std::vector<uint8_t> after;
};

// Capacity 12, default pattern, each command at frame 7.
const CommandRow kAtFrame7[] = {
    {"Home", kHome, false, {0, 1, 2, 3, 4, 0, 1, 0, 1, 2, 3, 4}},
    {"Ctrl+Home", kHome, true, {3, 4, 0, 1, 2, 3, 4, 0, 1, 2, 3, 4}},
    {"Insert", kInsert, false, {0, 1, 2, 3, 4, 0, 1, 3, 4, 0, 1, 2}},
    {"Ctrl+Insert", kInsert, true, {1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 1, 2}},
    {"Delete", kDelete, false, {0, 1, 2, 3, 4, 0, 1, 1, 2, 3, 4, 0}},
    {"Ctrl+Delete", kDelete, true, {4, 0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0}},
};

void CommandsAtFrame7() {
  // The default pattern is entry i = i mod 5. Home at frame 7 restarts the count from entry 7
  // (0,1,2,3,4); Insert adds 1 mod 5 from entry 7 on, and Delete subtracts 1. Ctrl applies the
  // change to every entry, so Ctrl+Home gives entry 0 the value (0-7) mod 5 = 3.
  StartSession(12);
  for (const CommandRow& row : kAtFrame7) {
    WriteTable(DefaultPattern(12));
    fakeHost.currentFrame = 7;
    SetCtrlHeld(row.ctrl);
    ForgetCalls();
    // A handled key returns 1 and must take its frame from exactly one FetchCurrentFrame call with
    // the edit handle.
    CheckEq(HandleMessage(kMainKeyDown, row.key, 0x00470001), 1, std::string(row.name) + " result");
    SetCtrlHeld(false);
    const std::vector<ServiceCall> calls = fakeHost.calls;
    if (Check(calls.size() == 1 && calls[0].service == Service::kCurrentFrame,
              std::string(row.name) + " must make exactly one call, to FetchCurrentFrame"))
      CheckEq(calls[0].edit, kEdit, std::string(row.name) + ": edit handle");
    const std::vector<uint8_t> table = ReadTable(12);
    Check(table == row.after,
          std::string(row.name) + ":" + Table(table) + ", want" + Table(row.after));
  }
}

// Restarting overwrites, shifting accumulates.
void CommandsInSequence() {
  StartSession(12);
  struct Step {
    const char* name;
    uint32_t key;
    bool ctrl;
    int32_t frame;
    std::vector<uint8_t> after;
  };
  // Insert at 3 turns entries from 3 on, 3,4,0,1,2, into 4,0,1,2,3. Home at 7 then overwrites from
  // 7 with 0,1,2,3,4, whatever was there; a later Insert at 5 adds on top of the first. The last
  // chain ends back on the default pattern, since two Inserts and two Deletes cancel.
  const std::vector<Step> fromInsertAt3[] = {
      {{"Insert at 3", kInsert, false, 3, {0, 1, 2, 4, 0, 1, 2, 3, 4, 0, 1, 2}},
       {"then Home at 7", kHome, false, 7, {0, 1, 2, 4, 0, 1, 2, 0, 1, 2, 3, 4}}},
      {{"Insert at 3", kInsert, false, 3, {0, 1, 2, 4, 0, 1, 2, 3, 4, 0, 1, 2}},
       {"then Ctrl+Home at 7", kHome, true, 7, {3, 4, 0, 1, 2, 3, 4, 0, 1, 2, 3, 4}}},
      {{"Insert at 3", kInsert, false, 3, {0, 1, 2, 4, 0, 1, 2, 3, 4, 0, 1, 2}},
       {"then Insert at 5", kInsert, false, 5, {0, 1, 2, 4, 0, 2, 3, 4, 0, 1, 2, 3}},
       {"then Delete at 3", kDelete, false, 3, {0, 1, 2, 3, 4, 1, 2, 3, 4, 0, 1, 2}},
       {"then Delete at 5", kDelete, false, 5, {0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 1}}},
  };
  for (const std::vector<Step>& steps : fromInsertAt3) {
    WriteTable(DefaultPattern(12));
    for (const Step& step : steps) {
      fakeHost.currentFrame = step.frame;
      SetCtrlHeld(step.ctrl);
      CheckEq(HandleMessage(kMainKeyDown, step.key), 1, std::string(step.name) + " result");
      SetCtrlHeld(false);
      const std::vector<uint8_t> table = ReadTable(12);
      Check(table == step.after,
            std::string(step.name) + ":" + Table(table) + ", want" + Table(step.after));
    }
  }
  // The button must undo every step and bring back the default pattern.
  CheckEq(HandleMessage(kCommand, kResetButtonId), 1, "button result");
  Check(ReadTable(12) == DefaultPattern(12), "the button did not bring the default pattern back");
}

// The whole 4096 entries, so a command that runs one entry too far faults on the next page.
std::vector<uint8_t> Expected(uint32_t key, bool ctrl, int32_t frame) {
  std::vector<uint8_t> t = DefaultPattern();
  for (int32_t i = 0; i < 4096; ++i) {
    // Without Ctrl the entries before the frame stay; with Ctrl every entry changes.
    if (i < frame && !ctrl) continue;
    auto& e = t[static_cast<size_t>(i)];
    // The +5 keeps C++'s negative remainder in range for entries before the frame: i=0 at frame 7
    // gives -7 % 5 = -2, then 3.
    if (key == kHome) e = static_cast<uint8_t>(((i - frame) % 5 + 5) % 5);
    if (key == kInsert) e = static_cast<uint8_t>((e + 1) % 5);
    // Adding 4 mod 5 steps one back, so 0 becomes 4.
    if (key == kDelete) e = static_cast<uint8_t>((e + 4) % 5);
  }
  return t;
}

void CommandsOverTheWholeTable() {
  StartSession();
  // Frames at both ends and one in the middle; 4094 and 4095 touch the last entries.
  for (int32_t frame : {0, 1, 5, 2500, 4094, 4095}) {
    for (bool ctrl : {false, true}) {
      for (uint32_t key : {kHome, kInsert, kDelete}) {
        WriteTable(DefaultPattern());
        fakeHost.currentFrame = frame;
        SetCtrlHeld(ctrl);
        const std::string label =
            std::string(ctrl ? "Ctrl+" : "") + "key " + Hex(key) + " at " + std::to_string(frame);
        CheckEq(HandleMessage(kMainKeyDown, key), 1, label + " result");
        SetCtrlHeld(false);
        Check(ReadTable() == Expected(key, ctrl, frame), label + ": table differs");
      }
    }
  }
  // Five steps forward, or one forward and one back, give the table back.
  WriteTable(DefaultPattern());
  fakeHost.currentFrame = 1234;
  // Each Insert adds 1 mod 5 from frame 1234, so five of them add 5 and change nothing.
  for (int i = 0; i < 5; ++i) HandleMessage(kMainKeyDown, kInsert);
  Check(ReadTable() == DefaultPattern(), "five Inserts did not give the table back");
  HandleMessage(kMainKeyDown, kInsert);
  HandleMessage(kMainKeyDown, kDelete);
  Check(ReadTable() == DefaultPattern(), "Insert then Delete did not give the table back");
}

void OtherKeysAskFrameOnly() {
  StartSession();
  WriteTable(kAllThrees);
  fakeHost.currentFrame = 7;
  SetCtrlHeld(true);
  // The three handled keys with extra bits (0x124, 0x12D, 0x0100002E), other codes and 0 never
  // match, so the key is compared in full. Even so, each key must fetch the frame once.
  for (uint32_t key : {0x124u, 0x12Du, 0x0100002Eu, 0x41u, 0x11u, 0x23u, 0u}) {
    ForgetCalls();
    CheckEq(HandleMessage(kMainKeyDown, key), 0, "key " + Hex(key));
    const std::vector<ServiceCall> calls = fakeHost.calls;
    Check(calls.size() == 1 && calls[0].service == Service::kCurrentFrame,
          "key " + Hex(key) + " must ask FetchCurrentFrame once and nothing else");
  }
  SetCtrlHeld(false);
  Check(ReadTable() == kAllThrees, "another key changed the table");
}

void OtherMessagesDoNothing() {
  StartSession();
  WriteTable(kAllThrees);
  fakeHost.currentFrame = 7;
  // These are the neighbours of the handled messages 1125, 1126 and 1147, plus WM_KEYDOWN and
  // handled numbers with extra high bits. 0x0001047B is 1147, 0x80000465 is 1125 and 0x10000111 is
  // 273 in the low bits.
  const uint32_t messages[] = {1124,       1127,       1146,       1148, 0x100 /* WM_KEYDOWN */,
                               0x0001047B, 0x80000465, 0x10000111, 0,    0xFFFFFFFF};
  for (uint32_t m : messages) {
    // Each first parameter is one a handled message would act on, so only the message number keeps
    // the call idle.
    for (uint32_t first : {kResetButtonId, kHome, kInsert}) {
      ForgetCalls();
      CheckEq(HandleMessage(m, first), 0, "message " + Hex(m) + " with " + Hex(first));
      CheckEq(static_cast<int64_t>(fakeHost.calls.size()), 0, "service calls of message " + Hex(m));
    }
  }
  Check(TableInUse(), "another message cleared tableInUse");
  Check(ReadTable() == kAllThrees, "another message changed the table");
}

// The typical event: Insert at frame 100, then the frame renders with its new phase.
void RenderFollowsCommands() {
  StartSession();
  HandleMessage(kEditOpened, 0);
  // Frame 100 is phase 0 in the default pattern and is woven; phases 0 and 1 are woven, and 2 to 4
  // pass through.
  RenderAndCheck(100, Build::kWoven);
  fakeHost.currentFrame = 100;
  CheckEq(HandleMessage(kMainKeyDown, kInsert), 1, "first Insert");
  RenderAndCheck(100, Build::kWoven, false, {}, "frame 100 at phase 1");
  CheckEq(HandleMessage(kMainKeyDown, kInsert), 1, "second Insert");
  // The second Insert raises frame 100 to phase 2, so it now passes through.
  RenderAndCheck(100, Build::kPassThrough, false, {}, "frame 100 at phase 2");
  // Frame 99 lies before the current frame, so it keeps phase 4 and still passes through.
  RenderAndCheck(99, Build::kPassThrough, false, {}, "frame 99 untouched at phase 4");
  CheckEq(HandleMessage(kMainKeyDown, kHome), 1, "Home");
  RenderAndCheck(100, Build::kWoven, false, {}, "frame 100 restarted at phase 0");
  // Home restarts the count at 100, so frame 102 is (102-100) mod 5 = 2.
  RenderAndCheck(102, Build::kPassThrough, false, {}, "frame 102 at phase 2");
}

const TestCase kCases[] = {
    {"button resets the table whatever the high bits and tableInUse", ResetButtonWhateverHighBits},
    {"other command identifiers do nothing", OtherCommandIdsDoNothing},
    {"edit opened resets the table and keeps tableInUse", EditOpenedResetsKeepsFlag},
    {"edit closed clears tableInUse and keeps the entries", EditClosedKeepsEntries},
    {"keys do nothing and ask nothing while tableInUse is 0", KeysWaitForTableInUse},
    {"Home, Insert and Delete at frame 7, with and without Ctrl", CommandsAtFrame7},
    {"restarting overwrites, shifting accumulates", CommandsInSequence},
    {"commands over a table of 4096 entries", CommandsOverTheWholeTable},
    {"other keys ask for the current frame and do nothing", OtherKeysAskFrameOnly},
    {"other messages do nothing", OtherMessagesDoNothing},
    {"a frame renders with the phase the keys gave it", RenderFollowsCommands},
};

}  // namespace

// main passes this to RunCases in its groups list.
std::span<const TestCase> MessageCases() { return kCases; }

}  // namespace testhost
