// What the editor is not supposed to hand in, and the plug-in's sound answer to each: frames
// outside the table, blocks and counts longer than the table, negative sizes, and an editor
// maximum that leaves no table at all.
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "backend.h"
#include "fake_host.h"
#include "guarded_memory.h"
#include "harness.h"
#include "host_layout.h"
#include "plugin.h"
#include "render_check.h"
#include "test_cases.h"

namespace testhost {
namespace {

using namespace message;

constexpr uint8_t kCanary = 0xEE;

// (i - frame) taken into 0..4, for any frame.
uint8_t CycleFrom(int64_t i, int64_t frame) {
  return static_cast<uint8_t>(((i - frame) % 5 + 5) % 5);
}

void LongBlockAndCountStopAtCapacity() {
  StartSession();
  std::vector<uint8_t> block(5000);
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 7 % 251);
  CheckEq(RestoreProjectData(kEdit, block.data(), 5000), 1, "result of a 5000-byte block");
  const std::vector<uint8_t> table = ReadTable();
  Check(std::memcmp(table.data(), block.data(), 4096) == 0, "the first 4096 bytes were not taken");

  fakeHost.frameCount = 5000;
  std::vector<uint8_t> out(5000, kCanary);
  int32_t length = -1;
  CheckEq(StoreProjectData(kEdit, out, &length), 1, "result for 5000 frames");
  CheckEq(length, 4096, "length for 5000 frames");
  Check(std::memcmp(out.data(), block.data(), 4096) == 0, "stored block differs");
  bool untouched = true;
  for (size_t i = 4096; i < out.size(); ++i) untouched = untouched && out[i] == kCanary;
  Check(untouched, "bytes past capacity written");

  for (int32_t count : {-1, -5000, INT_MIN}) {
    fakeHost.frameCount = count;
    std::vector<uint8_t> small(16, kCanary);
    length = -7;
    CheckEq(StoreProjectData(kEdit, small, &length), 1,
            "result for " + std::to_string(count) + " frames");
    CheckEq(length, 0, "length for " + std::to_string(count) + " frames");
    Check(small == std::vector<uint8_t>(16, kCanary),
          "bytes written for " + std::to_string(count) + " frames");
  }
}

struct OutsideRow {
  int32_t frame;
  const char* phase;  // as the title shows it
};

// Outside the table a frame shows the phase it renders with; default pattern, so f mod 5
// for every frame, counted backwards from frame 0 for negative ones.
const OutsideRow kOutside[] = {
    {4096, "1"}, {4099, "4"}, {5000, "0"}, {INT_MAX, "2"}, {-1, "4"},
    {-4, "1"},   {-5, "0"},   {-7, "3"},   {INT_MIN, "2"}, {INT_MIN + 1, "3"},
};

std::string AppendedAt(int32_t frame) {
  char title[64] = "t";
  AppendTitleStatus(kEdit, frame, title);
  const size_t prefix = sizeof kTitlePrefix;
  if (std::strlen(title) < 1 + prefix || std::memcmp(title + 1, kTitlePrefix, prefix) != 0)
    return "?";
  return title + 1 + prefix;
}

void FramesOutsideTheTable() {
  StartSession();
  WriteTable(DefaultPattern());
  for (const OutsideRow& row : kOutside) {
    const std::string label = "frame " + std::to_string(row.frame);
    const std::string shown = AppendedAt(row.frame);
    Check(shown == row.phase,
          label + ": title shows \"" + shown + "\", want \"" + row.phase + "\"");
    const Build want = row.phase[0] < '2' ? Build::kWoven : Build::kPassThrough;
    RenderAndCheck(row.frame, want, false, {3, 3, 4, 1}, label);
  }
  // Other first and last entries move the cycles before and after the table.
  std::vector<uint8_t> entries = DefaultPattern();
  entries[0] = 2;
  entries[4095] = 9;
  WriteTable(entries);
  const OutsideRow moved[] = {{-1, "1"},   {-2, "0"},   {-3, "4"},
                              {4096, "0"}, {4097, "1"}, {4100, "4"}};
  for (const OutsideRow& row : moved) {
    const std::string label = "frame " + std::to_string(row.frame) + " after first 2, last 9";
    Check(AppendedAt(row.frame) == row.phase,
          label + ": title shows \"" + AppendedAt(row.frame) + "\", want \"" + row.phase + "\"");
    Check(ObservedBuild(row.frame) == (row.phase[0] < '2' ? Build::kWoven : Build::kPassThrough),
          label + ": rendered with another phase");
  }
  // A stored byte above 4 before frame 0 counts modulo 5.
  entries[0] = 7;
  WriteTable(entries);
  Check(AppendedAt(-1) == "1", "frame -1 after first entry 7 shows \"" + AppendedAt(-1) + "\"");
}

void NegativePictureSizesWriteNothing() {
  StartSession();
  WriteTable(DefaultPattern());
  RenderAndCheck(5, Build::kWoven, false, {-3, 4, 4, 1}, "width -3, woven");
  RenderAndCheck(7, Build::kPassThrough, false, {-3, 4, 4, 1}, "width -3, passed");
  RenderAndCheck(5, Build::kWoven, false, {4, -2, 4, 2}, "height -2, woven");
  RenderAndCheck(7, Build::kPassThrough, false, {4, -2, 4, 2}, "height -2, passed");
  RenderAndCheck(5, Build::kWoven, true, {INT_MIN / 6, 3, 4, 1}, "very negative width");
}

// A picture the editor cannot give is never read through: without the current picture the
// output stays as it was, without the previous one a woven frame is the current picture.
void MissingSourcePictures() {
  StartSession();
  WriteTable(DefaultPattern());
  constexpr int32_t width = 5, height = 7, pitch = 8;
  constexpr size_t stride = pitch * kBytesPerPixel;
  fakeHost.sourceShape = {width, height, pitch};
  for (const int32_t frame : {1, 2}) {
    for (const int32_t missing : {0, -1}) {
      const std::string where =
          "frame " + std::to_string(frame) + " without offset " + std::to_string(missing);
      GuardedBytes out(height * stride, kCanary, "output picture");
      out.Grant(PictureRows(width, height, pitch, Rows::kAll, Access::kWrite));
      uint32_t processing[processing_record::kWords] = {};
      using namespace processing_record;
      processing[kPicture / 4] = Address(out.data());
      processing[kWidth / 4] = width;
      processing[kHeight / 4] = height;
      processing[kPitch / 4] = pitch;
      processing[kFrameNumber / 4] = static_cast<uint32_t>(frame);
      processing[kEditHandle / 4] = kEdit;
      const bool shown = missing == -1;  // a missing current picture leaves the output alone
      fakeHost.missingOffsets = {missing};
      // Without the current picture nothing is read, not even the previous one.
      fakeHost.previousRows = shown ? Rows::kAll : Rows::kNone;
      CheckEq(RenderFrame(processing), 1, where + ": result");
      fakeHost.missingOffsets.clear();
      fakeHost.previousRows = Rows::kAll;
      size_t wrong = 0;
      for (size_t i = 0; i < out.size(); ++i) {
        const size_t r = i / stride;
        const size_t c = i % stride;
        const uint8_t want =
            shown && c < width * kBytesPerPixel
                ? SourceByte(frame, static_cast<int32_t>(r), static_cast<int32_t>(c))
                : kCanary;
        wrong += out.data()[i] != want;
      }
      CheckEq(static_cast<int32_t>(wrong), 0, where + ": output bytes wrong");
    }
  }
}

struct OutsideCommand {
  int32_t frame;
  bool ctrl;
  uint32_t key;
  bool changesTable;  // when false the table must stay as it was
};

// Before the table the commands run from the table's start; past its end they touch nothing,
// unless Ctrl extends them over the whole table.
const OutsideCommand kOutsideCommands[] = {
    {-3, false, kHome, true},      {-3, true, kHome, true},
    {-3, false, kInsert, true},    {-1, true, kDelete, true},
    {INT_MIN, false, kHome, true}, {INT_MIN, true, kInsert, true},
    {4096, false, kHome, false},   {4096, true, kHome, true},
    {4096, false, kInsert, false}, {4096, true, kDelete, true},
    {5002, false, kHome, false},   {5002, true, kHome, true},
    {5002, true, kInsert, true},   {INT_MAX, false, kDelete, false},
    {INT_MAX, true, kHome, true},  {INT_MAX, true, kDelete, true},
};

void CommandsOutsideTheTable() {
  StartSession();
  for (const OutsideCommand& c : kOutsideCommands) {
    WriteTable(DefaultPattern());
    fakeHost.currentFrame = c.frame;
    SetCtrlHeld(c.ctrl);
    const std::string label =
        std::string(c.ctrl ? "Ctrl+" : "") + "key " + Hex(c.key) + " at " + std::to_string(c.frame);
    CheckEq(HandleMessage(kMainKeyDown, c.key), 1, label + " result");
    SetCtrlHeld(false);
    std::vector<uint8_t> want = DefaultPattern();
    if (c.changesTable)
      for (size_t i = 0; i < want.size(); ++i)
        want[i] = c.key == kHome     ? CycleFrom(static_cast<int64_t>(i), c.frame)
                  : c.key == kInsert ? static_cast<uint8_t>((want[i] + 1) % 5)
                                     : static_cast<uint8_t>((want[i] + 4) % 5);
    Check(ReadTable() == want, label + ": table differs");
  }
}

// With no table every callback still answers, as for the default pattern with no entries.
void NoTableForMaximum(int32_t maximum) {
  const std::string label = "maximum " + std::to_string(maximum);
  StartSession(maximum);
  RenderAndCheck(5, Build::kWoven, false, {}, label + ", frame 5");
  RenderAndCheck(0, Build::kWoven, true, {}, label + ", frame 0");
  RenderAndCheck(7, Build::kPassThrough, false, {}, label + ", frame 7");
  RenderAndCheck(-1, Build::kPassThrough, false, {}, label + ", frame -1");
  for (int32_t f = 0; f < 10; ++f)
    CheckEq(KeepFrameForSave(kEdit, f, f, 24), f % 5 == 4 ? 0 : 1,
            label + ", frame " + std::to_string(f) + " at 24");

  const std::vector<uint8_t> block(10, 3);
  CheckEq(RestoreProjectData(kEdit, block.data(), 10), 1, label + ": restore result");
  Check(TableInUse(), label + ": restore did not set tableInUse");
  fakeHost.frameCount = 10;
  std::vector<uint8_t> out(10, kCanary);
  int32_t length = -1;
  CheckEq(StoreProjectData(kEdit, out, &length), 1, label + ": store result");
  CheckEq(length, 0, label + ": stored length");
  Check(out == std::vector<uint8_t>(10, kCanary), label + ": store wrote bytes");
  for (const OutsideRow& row : kOutside)
    Check(AppendedAt(row.frame) == row.phase, label + ": title at frame " +
                                                  std::to_string(row.frame) + " shows \"" +
                                                  AppendedAt(row.frame) + "\"");
  Check(AppendedAt(3) == "3", label + ": title at frame 3 shows \"" + AppendedAt(3) + "\"");

  CheckEq(HandleMessage(kCommand, kResetButtonId), 1, label + ": button");
  CheckEq(HandleMessage(kEditOpened, 0), 0, label + ": edit opened");
  for (int32_t frame : {0, 7, -3, INT_MIN, INT_MAX}) {
    fakeHost.currentFrame = frame;
    for (bool ctrl : {false, true}) {
      SetCtrlHeld(ctrl);
      for (uint32_t key : {kHome, kInsert, kDelete})
        CheckEq(HandleMessage(kMainKeyDown, key), 1,
                label + ": key " + Hex(key) + " at " + std::to_string(frame));
    }
  }
  SetCtrlHeld(false);
  RenderAndCheck(5, Build::kWoven, false, {}, label + ", frame 5 after the keys");
  CheckEq(Shutdown(), 1, label + ": Shutdown");
  CheckEq(Shutdown(), 1, label + ": second Shutdown");
  StartSession();
}

void NoTableWhenMaximumIsZeroOrLess() {
  for (int32_t maximum : {0, -1, INT_MIN}) NoTableForMaximum(maximum);
}

// A maximum the system cannot give storage for must not leave a table that is not there.
void MaximumTooLargeToAllocate() {
  StartSession(INT_MAX);
  RenderAndCheck(7, Build::kPassThrough);
  const uint8_t block[4] = {1, 1, 1, 1};
  CheckEq(RestoreProjectData(kEdit, block, 4), 1, "restore result");
  fakeHost.frameCount = 4;
  uint8_t out[4] = {};
  int32_t length = -1;
  CheckEq(StoreProjectData(kEdit, out, &length), 1, "store result");
  Check(length == 0 || length == 4, "stored length " + std::to_string(length));
  fakeHost.currentFrame = 2;
  CheckEq(HandleMessage(kMainKeyDown, kInsert), 1, "Insert");
  CheckEq(HandleMessage(kCommand, kResetButtonId), 1, "button");
  StartSession();
}

// Negative frames reach the table's cycle before frame 0; only a clean answer is asked for.
void SaveDecisionsForNegativeFrames() {
  StartSession();
  WriteTable(DefaultPattern());
  for (int32_t frame : {-1, -2, -5, -7, INT_MIN, INT_MIN + 3}) {
    for (int32_t rate : {24, 12}) {
      fakeHost.marked = {frame};
      const int32_t kept = KeepFrameForSave(kEdit, frame, frame, rate);
      Check(kept == 0 || kept == 1, "frame " + std::to_string(frame) + " at " +
                                        std::to_string(rate) + ": result " + std::to_string(kept));
    }
  }
}

// An editor that answers without filling the record it is handed. Each case first has a
// filled record left on the stack where the next one lies, so that a record the plug-in did
// not clear would read as a table of 64 entries or as a frame marked to drop.
void RecordsTheEditorLeavesUnfilled() {
  StartSession(64);
  Shutdown();
  fakeHost.fillsRecords = false;
  CheckEq(Startup(), 1, "Startup with an unfilled record");
  const uint8_t block[4] = {1, 1, 1, 1};
  CheckEq(RestoreProjectData(kEdit, block, 4), 1, "restore result");
  fakeHost.frameCount = 4;
  int32_t length = -1;
  CheckEq(StoreProjectData(kEdit, nullptr, &length), 1, "store result");
  CheckEq(length, 0, "stored length: a table made from an unfilled system record");

  StartSession();
  WriteTable(DefaultPattern());
  fakeHost.marked = {0, 1, 2, 3, 4};
  CheckEq(KeepFrameForSave(kEdit, 0, 0, 24), 0, "frame 0 marked to drop");
  fakeHost.fillsRecords = false;
  CheckEq(KeepFrameForSave(kEdit, 0, 0, 24), 1, "frame 0 with unfilled status records");
  CheckEq(KeepFrameForSave(kEdit, 4, 4, 24), 0, "frame 4, the repeat, with unfilled records");
  // At 12 fps a marked choice asks about every frame of its group after the marked ones: frame
  // 4, unfilled right after the marked frame 3, is unmarked and takes the place of frame 0.
  fakeHost.fillsRecords = true;
  fakeHost.marked = {0, 1, 2, 3};
  fakeHost.unfilledStatus = {4};
  CheckEq(KeepFrameForSave(kEdit, 4, 4, 12), 1, "frame 4 at 12 fps, unfilled after a marked one");
  CheckEq(KeepFrameForSave(kEdit, 0, 0, 12), 0, "frame 0 at 12 fps, its marked choice");
  fakeHost.unfilledStatus.clear();
  StartSession();
}

const TestCase kCases[] = {
    {"blocks and frame counts longer than the table stop at capacity",
     LongBlockAndCountStopAtCapacity},
    {"title and render of frames outside the table follow the extended cycle",
     FramesOutsideTheTable},
    {"negative width or height writes nothing", NegativePictureSizesWriteNothing},
    {"source pictures the editor cannot give are never read", MissingSourcePictures},
    {"save decisions for negative frames", SaveDecisionsForNegativeFrames},
    {"commands at frames outside the table touch only the table", CommandsOutsideTheTable},
    {"no table when the editor's maximum is 0 or less", NoTableWhenMaximumIsZeroOrLess},
    {"a maximum too large to allocate leaves no table", MaximumTooLargeToAllocate},
    {"records the editor leaves unfilled mean no table and no mark",
     RecordsTheEditorLeavesUnfilled},
};

}  // namespace

std::span<const TestCase> UnsafeInputCases() { return kCases; }

}  // namespace testhost
