// Random editor sessions against the real plug-in: start-up with any maximum, project loads
// and saves of any length, renders, save decisions, the editing keys with and without Ctrl,
// the button, edits opened and closed, and the title, in random order and with numbers from
// anywhere in their range. Every answer, every call the plug-in makes back into the editor,
// every byte it writes and, after each step, the whole table are held to the reference model;
// the editor's memory is handed over with only what the plug-in may touch of it.
//
// Session k runs from seed first-seed + k and starts from a closed edit, so the seed that a
// failure names reproduces it alone: <program> Velbrin.qvf 1 <seed>.
#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "abi/editor_abi.h"
#include "fake_editor.h"
#include "reference_model.h"
#include "session_backend.h"

#if defined(__MINGW32__)
// The attribute lets the compiler check each Expect call's arguments against its format string;
// MinGW builds name the gnu_printf style.
#define VELBRIN_PRINTF_FORMAT(f, a) [[gnu::format(gnu_printf, f, a)]]
#else
#define VELBRIN_PRINTF_FORMAT(f, a) [[gnu::format(printf, f, a)]]
#endif

namespace sessions {
namespace {

// Fill for every byte the plug-in must leave as it found: the bytes in front of the output, row
// padding, spare title room, block bytes past what a store writes, and the length word of a
// refused store.
constexpr uint8_t kCanary = 0xA5;
// A Win32 message no filter acts on.
constexpr uint32_t kKeyDown = 0x0100;  // WM_KEYDOWN
// Memory no Win32 allocation can grant in a 32-bit process: start-up without a table.
constexpr int32_t kUnobtainable = INT32_MAX;

// splitmix64: the same numbers from the same seed on every compiler and library.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    // Each call moves the state on by a fixed step and scrambles the result, so the seed alone
    // fixes every number a session draws.
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // Uniform enough in [low, high].
  int64_t Range(int64_t low, int64_t high) {
    // span is 0 only when the range covers all 2^64 values, and then Next() is taken whole;
    // otherwise Range(-12, 12) is -12 + Next() % 25, with the slight bias a remainder brings.
    const uint64_t span = static_cast<uint64_t>(high - low) + 1;
    return low + static_cast<int64_t>(span == 0 ? Next() : Next() % span);
  }
  int32_t Int(int32_t low, int32_t high) { return static_cast<int32_t>(Range(low, high)); }
  bool Chance(int percent) { return Range(0, 99) < percent; }
  uint32_t Word() { return static_cast<uint32_t>(Next()); }

 private:
  uint64_t state_;
};

Position position;

// What the run did, for its closing line.
struct Tally {
  long steps = 0;
  long stepsInUse = 0;  // steps that began with the table holding an edit's phases
  long callbacks = 0;
};
Tally tally;

EditorMemory::Grant ReadOnly(size_t begin, size_t end) { return {begin, end, true, false}; }
EditorMemory::Grant WriteOnly(size_t begin, size_t end) { return {begin, end, false, true}; }

class Session {
 public:
  Session(Backend& backend, uint64_t seed, int steps)
      : backend_(backend), random_(seed), seed_(seed), steps_(steps) {}

  // False after the first disagreement, which has been reported.
  bool Run() {
    // All sessions share the fake editor, so it is cleared first; the marks are then drawn from
    // this session's seed.
    editor = EditorState{};
    editor.markBits = random_.Next();
    // The edit number carries the seed's low 16 bits, and the service calls a callback is expected
    // to make carry it too.
    edit_ = 0x5E000000u | static_cast<uint32_t>(seed_ & 0xFFFF);
    // Closing the edit first makes the model's kClosed and the plug-in agree, whatever an earlier
    // session left in the loaded plug-in.
    Enter("close", 0);
    Message(editor_abi::MsgEditClosed, 0);
    model_.CloseEdit();
    Start();
    // The loop stops at the first mismatch, because later steps would be compared with a model
    // that no longer tracks the plug-in.
    for (int step = 1; step <= steps_ && ok_; ++step) {
      ++tally.steps;
      if (model_.KeysAct()) ++tally.stepsInUse;
      Step(step);
      if (ok_) CheckWholeTable();
    }
    if (ok_) {
      Enter("shutdown", steps_ + 1);
      Expect(Checked(backend_.Shutdown()) == 1, "Shutdown did not answer 1");
      model_.Shutdown();
    }
    return ok_;
  }

 private:
  // Every answer of the plug-in passes here: what it did wrong besides is a mismatch too.
  int32_t Checked(int32_t result) {
    // Problems are taken after each answer, so each one is charged to the callback that caused it
    // and ends the session like a wrong answer.
    const std::string problems = backend_.TakeProblems();
    Expect(problems.empty(), "%s", problems.c_str());
    return result;
  }

  void Enter(const char* op, int step) {
    position = {seed_, step, op};
    ++tally.callbacks;
    editor.calls.clear();
    editor.noise = random_.Word();
  }

  VELBRIN_PRINTF_FORMAT(3, 4) void Expect(bool holds, const char* format, ...) {
    // Only the first mismatch is printed; after it, ok_ stays false and every later expectation is
    // silent.
    if (holds || !ok_) return;
    ok_ = false;
    std::fprintf(stderr, "MISMATCH in session seed %" PRIu64 ", step %d (%s): ", seed_,
                 position.step, position.op);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
  }

  void ExpectCalls(const std::vector<ServiceCall>& want, const char* what) {
    Expect(editor.calls == want, "%s: the plug-in made %zu calls into the editor, expected %zu",
           what, editor.calls.size(), want.size());
  }

  // Frames an editor might name, most of them where the arithmetic turns.
  int32_t Frame() {
    // Case 0 lies around frame 0, case 1 around the table's end, cases 2 and 3 at the ends of the
    // 32-bit range, cases 4 and 5 inside or just past the table, and the last anywhere.
    const int32_t capacity = model_.Capacity();
    switch (random_.Int(0, 6)) {
      case 0:
        return random_.Int(-12, 12);
      case 1:
        return capacity + random_.Int(-12, 12);
      case 2:
        return INT32_MAX - random_.Int(0, 12);
      case 3:
        return INT32_MIN + random_.Int(0, 12);
      case 4:
      case 5:
        return random_.Int(0, capacity + 12);
      default:
        return static_cast<int32_t>(random_.Word());
    }
  }

  void Start() {
    Enter("startup", position.step);
    // Zero and below give no table and 1 gives the smallest table; the list also holds values
    // around 4096 and 8192 and a small 12, and kUnobtainable asks for more than can be had.
    static constexpr int32_t kMaxima[] = {0,    -1,   INT32_MIN, 1,  4096,
                                          8192, 4095, 4097,      12, kUnobtainable};
    // Two start-ups in five draw a maximum from 2 to 40, or, one time in five of those, up to
    // 10000; the others take a fixed value.
    const int32_t maximum =
        random_.Chance(40)
            ? random_.Int(2, random_.Chance(80) ? 40 : 10000)
            : kMaxima[random_.Range(0, static_cast<int64_t>(std::size(kMaxima)) - 1)];
    editor.maxFrames = maximum;
    Expect(Checked(backend_.Startup()) == 1, "Startup(%d) did not answer 1", maximum);
    ExpectCalls({{Service::kSystemInfo, 0, 0, 0}}, "Startup");
    // kUnobtainable is modelled as a start-up without a table, the same as a maximum of 0.
    model_.Startup(maximum == kUnobtainable ? 0 : maximum);
  }

  void Step(int step) {
    // Of 100 draws, the steps are: render 22, single decision 12, decision group 4, key 16, other
    // message 10, restore 9, store 9, title 10, new marks 5 and restart 3.
    const int64_t pick = random_.Range(0, 99);
    if (pick < 22) return Enter("render", step), Render();
    if (pick < 34) return Enter("decide", step), Decide();
    if (pick < 38) return Enter("decide group", step), DecideGroup();
    if (pick < 54) return Enter("key", step), Key();
    if (pick < 64) return Enter("message", step), OtherMessage();
    if (pick < 73) return Enter("restore", step), Restore();
    if (pick < 82) return Enter("store", step), Store();
    if (pick < 92) return Enter("title", step), Title();
    if (pick < 97) return Enter("marks", step), void(editor.markBits = random_.Next());
    Enter("restart", step);
    // The editor should never do this; the plug-in must not care: start again without
    // shutting down, or shut down and carry on with no table at all, maybe shutting down
    // twice, before starting again.
    if (random_.Chance(30)) return Start();
    Expect(Checked(backend_.Shutdown()) == 1, "Shutdown did not answer 1");
    if (random_.Chance(20))
      Expect(Checked(backend_.Shutdown()) == 1, "second Shutdown did not answer 1");
    model_.Shutdown();
    // In four restarts out of ten the session carries on with no table, so the following steps try
    // every callback without one.
    if (random_.Chance(60)) Start();
  }

  // The project block of the whole table equals the model's; only while the table is in use,
  // since a save is refused otherwise.
  void CheckWholeTable() {
    if (!model_.HasPhasesToStore()) return;
    Enter("table check", position.step);
    std::vector<uint8_t> want;
    // A store of the whole capacity is clamped to the capacity, so the block is exactly as long as
    // the table and any byte past it lies beyond its guarded end.
    const int32_t length = model_.Store(model_.Capacity(), &want);
    editor.frameCount = model_.Capacity();
    const auto block = backend_.Allocate("project block", static_cast<size_t>(length), kCanary);
    block->Allow({WriteOnly(0, block->size())});
    const auto lengthWord = backend_.Allocate("length word", sizeof(int32_t), kCanary);
    lengthWord->Allow({WriteOnly(0, sizeof(int32_t))});
    int32_t* lengthOut = reinterpret_cast<int32_t*>(lengthWord->data());
    Expect(Checked(backend_.StoreProjectData(edit_, block->data(), lengthOut)) == 1,
           "StoreProjectData refused while in use");
    Expect(*lengthOut == length, "the whole table stored as %d bytes, capacity %d", *lengthOut,
           length);
    for (int32_t i = 0; i < length && ok_; ++i) {
      const size_t at = static_cast<size_t>(i);
      Expect(block->data()[at] == want[at], "entry %d is %u, model %u", i, block->data()[at],
             want[at]);
    }
  }

  uint32_t Message(uint32_t message, uint32_t wParam) {
    return static_cast<uint32_t>(Checked(backend_.HandleMessage(
        0x10010, message, wParam, static_cast<int32_t>(random_.Word()), edit_)));
  }

  void Render() {
    // Mostly a few pixels; some rows long enough for the wide copies, now and then a picture
    // large enough to be copied around the cache, and widths and heights below 0.
    int32_t width = random_.Int(-2, 9);
    // shape picks one picture in 500 of about 730 by 2050, 4.8% negative widths, 5% heights of 0
    // or below and 30% rows 10 to 100 wide, and keeps the small sizes otherwise.
    int32_t height = random_.Int(0, 9);
    const int64_t shape = random_.Range(0, 999);
    if (shape < 2) {
      width = random_.Int(700, 760);
      height = random_.Int(2000, 2100);
    } else if (shape < 50) {
      width = random_.Int(INT32_MIN, -1);
    } else if (shape < 100) {
      height = random_.Int(INT32_MIN, 0);
    } else if (shape < 400) {
      width = random_.Int(10, 100);
      height = random_.Int(0, 12);
    }
    // The pitch is the width plus 0 to 4 pixels of padding that the plug-in must not write; a
    // negative width leaves a pitch of 0 to 4.
    const int32_t pitch = std::max(width, 0) + random_.Int(0, 4);
    // Where the output starts against 16-byte lines; the bytes in front of it are canaries.
    const size_t outShift = static_cast<size_t>(random_.Int(0, 15));
    const int32_t frame = Frame();
    const bool swapped = random_.Chance(50);

    const size_t rows = static_cast<size_t>(std::max(height, 0));
    // Six bytes a pixel: width 3 with pitch 5 gives rows of 18 bytes that start 30 bytes apart.
    const size_t rowBytes = static_cast<size_t>(std::max(width, 0)) * 6;
    const size_t stride = static_cast<size_t>(pitch) * 6;
    // Sources end right after their last row's last pixel and may only be read: of each, the
    // rows the model takes from it. The output's rows may only be written, its padding not
    // at all.
    const size_t sourceSize = rows == 0 || rowBytes == 0 ? 0 : (rows - 1) * stride + rowBytes;
    // With height 3, width 2 and pitch 4, the sources are 2 * 24 + 12 = 60 bytes; no rows or no
    // width gives empty buffers.
    const auto previous = backend_.Allocate("previous picture", sourceSize, 0);
    const auto current = backend_.Allocate("current picture", sourceSize, 0);
    for (size_t i = 0; i < sourceSize; ++i) {
      // The patterns never agree at the same index, since 7i + 1 = 13i + 2 modulo 256 would need
      // an even 6i to equal 255, so a row taken from the wrong picture shows.
      previous->data()[i] = static_cast<uint8_t>(i * 7 + 1);
      current->data()[i] = static_cast<uint8_t>(i * 13 + 2);
    }
    std::vector<EditorMemory::Grant> previousRows;
    std::vector<EditorMemory::Grant> currentRows;
    std::vector<EditorMemory::Grant> outputRows;
    // Each source row is granted only in the picture the model takes it from, so reading the other
    // picture's row falls outside the grants.
    for (size_t r = 0; r < rows && rowBytes > 0; ++r) {
      const bool fromPrevious = model_.SourceOfRow(frame, static_cast<int64_t>(r), swapped) ==
                                reference::RowSource::kPrevious;
      (fromPrevious ? previousRows : currentRows)
          .push_back(ReadOnly(r * stride, r * stride + rowBytes));
      outputRows.push_back(WriteOnly(outShift + r * stride, outShift + r * stride + rowBytes));
    }
    previous->Allow(previousRows);
    current->Allow(currentRows);
    // The output runs on through the last row's padding, so a write past the last pixel meets a
    // canary, or the guarded end when there is no padding.
    const auto outBytes = backend_.Allocate("output picture", outShift + rows * stride, kCanary);
    outBytes->Allow(outputRows);
    uint8_t* out = outBytes->data() + outShift;
    editor.previous = previous->data();
    editor.current = current->data();

    RenderWork work;
    // The flags are random except the field-order bit, which follows `swapped`; the model reads no
    // other bit.
    work.flags = (random_.Word() & ~editor_abi::kFieldOrderSwapped) |
                 (swapped ? editor_abi::kFieldOrderSwapped : 0);
    work.output = out;
    work.width = width;
    work.height = height;
    work.pitch = pitch;
    work.frame = frame;
    work.edit = edit_;
    work.fill = 0x5C;
    Expect(Checked(backend_.RenderFrame(work)) == 1, "RenderFrame did not answer 1");
    model_.FrameRendered();

    std::vector<ServiceCall> want;
    // A woven frame fetches the previous picture, offset -1, before the current one; any other
    // frame fetches only the current picture.
    if (model_.IsWoven(frame)) want.push_back({Service::kSourceImage, edit_, frame, -1});
    want.push_back({Service::kSourceImage, edit_, frame, 0});
    ExpectCalls(want, "RenderFrame");
    for (size_t r = 0; r < rows && ok_; ++r) {
      const bool fromPrevious = model_.SourceOfRow(frame, static_cast<int64_t>(r), swapped) ==
                                reference::RowSource::kPrevious;
      const uint8_t* source = (fromPrevious ? previous : current)->data();
      Expect(rowBytes == 0 || std::memcmp(out + r * stride, source + r * stride, rowBytes) == 0,
             "frame %d row %zu is not that row of the %s picture", frame, r,
             fromPrevious ? "previous" : "current");
    }
    for (size_t j = 0; j < outBytes->size() && ok_; ++j) {
      // Only a row's first rowBytes bytes after the shift are picture: with stride 30 and rowBytes
      // 18, bytes 18 to 29 of each row, like every byte before outShift, must still be kCanary.
      const bool inPicture = j >= outShift && (j - outShift) % stride < rowBytes;
      Expect(inPicture || outBytes->data()[j] == kCanary,
             "frame %d (%dx%d pitch %d) wrote byte %zd outside the picture", frame, width, height,
             pitch, static_cast<ptrdiff_t>(j) - static_cast<ptrdiff_t>(outShift));
    }
  }

  int32_t Rate() {
    // Rates are 24 two times in five, 12 one in five, -40 to 40 one in five, and otherwise
    // anything within a fifth of the 32-bit range, so (r + 1) * rate with r up to 4 still fits in
    // 32 bits.
    switch (random_.Int(0, 4)) {
      case 0:
      case 1:
        return 24;
      case 2:
        return 12;
      case 3:
        return random_.Int(-40, 40);
      default:
        return random_.Int(INT32_MIN / 5, INT32_MAX / 5);
    }
  }

  bool CheckedDecision(int32_t saveIndex, int32_t frame, int32_t rate) {
    // The log is cleared here too because a decision group makes five decisions under one Enter.
    editor.calls.clear();
    const int32_t kept = Checked(backend_.KeepFrameForSave(edit_, saveIndex, frame, rate));
    const uint64_t bits = editor.markBits;
    // The model gets the same mark bits the fake editor answers from, and logs each frame whose
    // mark it asks about.
    const reference::SaveDecision want =
        model_.IsFrameKept(saveIndex, frame, rate, [bits](int32_t f) { return IsMarked(bits, f); });
    Expect(kept == (want.kept ? 1 : 0), "KeepFrameForSave(%d, %d, %d) = %d, model %d", saveIndex,
           frame, rate, kept, want.kept);
    std::vector<ServiceCall> calls;
    // The plug-in must ask about exactly the frames the model asked about, in the same order, as
    // frame-status calls.
    for (int32_t f : want.queried) calls.push_back({Service::kFrameStatus, edit_, f, 0});
    ExpectCalls(calls, "KeepFrameForSave");
    return kept == 1;
  }

  void Decide() {
    const int32_t saveIndex = Frame();
    const int32_t frame = Frame();
    CheckedDecision(saveIndex, frame, Rate());
  }

  // The five frames of one group asked in turn: four kept at 24, two at 12.
  void DecideGroup() {
    // first is held to INT32_MAX - 4 so that first + 4 cannot overflow, and frame - r is first, at
    // least 0, so r is never cut to 0.
    const int32_t first = std::clamp(Frame(), 0, INT32_MAX - 4);
    // start is a multiple of 5 whose group ends within range, so start to start + 4 give r = 0 to
    // 4 once each, even for a negative start.
    const int32_t start = 5 * random_.Int(INT32_MIN / 5, (INT32_MAX - 4) / 5);
    const int32_t rate = random_.Chance(50) ? 24 : 12;
    int kept = 0;
    for (int32_t i = 0; i < 5; ++i) kept += CheckedDecision(start + i, first + i, rate) ? 1 : 0;
    Expect(kept == (rate == 24 ? 4 : 2), "group at %d kept %d frames at %d", first, kept, rate);
  }

  void Key() {
    // The three editing keys are listed twice so they come up more often; every other value must
    // answer 0 and leave the table alone.
    static constexpr uint32_t kKeys[] = {VK_HOME,   VK_INSERT, VK_DELETE, VK_HOME, VK_INSERT,
                                         VK_DELETE, 0x124,     0x41,      0x12D,   0x2E00};
    const uint32_t key = random_.Chance(90)
                             ? kKeys[random_.Range(0, static_cast<int64_t>(std::size(kKeys)) - 1)]
                             : random_.Word();
    const bool ctrl = random_.Chance(50);
    // Ctrl is set before the message, and the frame the key acts at is the one FetchCurrentFrame
    // answers.
    backend_.SetCtrlHeld(ctrl);
    const int32_t frame = Frame();
    editor.currentFrame = frame;

    const uint32_t result = Message(editor_abi::MsgMainKeyDown, key);
    // With the edit not in use, a key answers 0 and asks the editor nothing, not even the current
    // frame.
    if (!model_.KeysAct()) {
      Expect(result == 0, "key 0x%x with the table out of use answered %u", key, result);
      return ExpectCalls({}, "a key with the table out of use");
    }
    ExpectCalls({{Service::kCurrentFrame, edit_, 0, 0}}, "a key");
    uint32_t want = 1;
    if (key == VK_HOME) {
      model_.RestartCycleAt(frame, ctrl);
    } else if (key == VK_INSERT || key == VK_DELETE) {
      // Insert adds 1 to each phase it touches and Delete adds 4, which is -1 modulo 5, so a phase
      // of 0 becomes 4.
      model_.ShiftPhasesFrom(frame, key == VK_INSERT ? 1 : 4, ctrl);
    } else {
      want = 0;
    }
    Expect(result == want, "key 0x%x at %d (ctrl %d) answered %u", key, frame, ctrl, result);
  }

  void OtherMessage() {
    static constexpr uint32_t kOthers[] = {1124, 1127, 1146, 1148, kKeyDown, 0};
    uint32_t message;
    uint32_t wParam = random_.Word();
    uint32_t want = 0;
    switch (random_.Int(0, 4)) {
      case 0:
        message = WM_COMMAND;
        // Seven commands in ten carry the button's id in the low 16 bits; the test reads the low
        // word itself, so a random wParam that hits the id by chance also resets the table.
        if (random_.Chance(70)) wParam = (wParam & 0xFFFF0000u) | editor_abi::ResetButtonId;
        if ((wParam & 0xFFFF) == editor_abi::ResetButtonId) {
          model_.Reset();
          want = 1;
        }
        break;
      case 1:
        message = editor_abi::MsgEditOpened;
        model_.OpenEdit();
        break;
      case 2:
        message = editor_abi::MsgEditClosed;
        model_.CloseEdit();
        break;
      default:
        message = random_.Chance(70)
                      ? kOthers[random_.Range(0, static_cast<int64_t>(std::size(kOthers)) - 1)]
                      : random_.Word();
        // A drawn message that the plug-in acts on is turned into 0, so this case sends only
        // messages that must answer 0 and change nothing.
        if (message == WM_COMMAND ||
            (message >= editor_abi::MsgEditOpened && message <= editor_abi::MsgEditClosed) ||
            message == editor_abi::MsgMainKeyDown)
          message = 0;
        break;
    }
    Expect(Message(message, wParam) == want, "message %u (0x%x) did not answer %u", message, wParam,
           want);
    ExpectCalls({}, "a message");
  }

  void Restore() {
    // 15% of restores pass a null block with a length of 0 or any number; the model takes it as
    // empty, yet the edit still goes into use.
    if (random_.Chance(15)) {
      const uint32_t length = random_.Chance(50) ? 0 : random_.Word();
      Expect(Checked(backend_.RestoreProjectData(edit_, nullptr, length)) == 1,
             "RestoreProjectData(null, %u) did not answer 1", length);
      model_.RestoreProject(nullptr, length);
      return ExpectCalls({}, "RestoreProjectData");
    }
    const int64_t capacity = model_.Capacity();
    // Half the blocks are within 3 bytes of the capacity, and the rest are anywhere from 0 to
    // twice the capacity plus 8, so both short and over-long blocks occur.
    const int64_t length = random_.Chance(50)
                               ? std::max<int64_t>(capacity + random_.Range(-3, 3), 0)
                               : random_.Range(0, 2 * capacity + 8);
    const auto block = backend_.Allocate("project block", static_cast<size_t>(length), 0);
    const bool anyByte = random_.Chance(30);
    // Most blocks hold phases 0 to 4; three in ten hold any byte, which the model keeps as given,
    // so later phases can lie outside 0 to 4.
    for (int64_t i = 0; i < length; ++i)
      block->data()[i] = static_cast<uint8_t>(anyByte ? random_.Word() : random_.Word() % 5);
    block->Allow({ReadOnly(0, block->size())});
    Expect(Checked(backend_.RestoreProjectData(edit_, block->data(),
                                               static_cast<uint32_t>(length))) == 1,
           "RestoreProjectData(%" PRId64 " bytes) did not answer 1", length);
    model_.RestoreProject(block->data(), static_cast<uint64_t>(length));
    ExpectCalls({}, "RestoreProjectData");
  }

  void Store() {
    const int32_t count = random_.Chance(10) ? random_.Int(INT32_MIN, -1) : Frame();
    editor.frameCount = count;
    std::vector<uint8_t> want;
    // A count from 0 to 64 past the capacity gets a buffer of count bytes, so with capacity 10 and
    // count 12, bytes 10 and 11 must stay kCanary; any other count gets exactly the stored length.
    const int32_t length = model_.Store(count, &want);
    // An editor sizes the buffer by the frame count; past the table, by what is written.
    const size_t size = count >= 0 && count <= model_.Capacity() + 64 ? static_cast<size_t>(count)
                                                                      : static_cast<size_t>(length);
    // Three stores in ten pass a null buffer: the length is still expected, and no byte may
    // change.
    const bool withBuffer = random_.Chance(70);
    const auto block = backend_.Allocate("project block", size, kCanary);
    block->Allow({WriteOnly(0, size)});
    const auto lengthWord = backend_.Allocate("length word", sizeof(int32_t), kCanary);
    lengthWord->Allow({WriteOnly(0, sizeof(int32_t))});
    int32_t* lengthOut = reinterpret_cast<int32_t*>(lengthWord->data());
    const int32_t untouched = *lengthOut;

    const int32_t result =
        Checked(backend_.StoreProjectData(edit_, withBuffer ? block->data() : nullptr, lengthOut));
    if (!model_.HasPhasesToStore()) {
      Expect(result == 0, "StoreProjectData with the table out of use answered %d", result);
      Expect(*lengthOut == untouched, "StoreProjectData out of use wrote the length");
      return ExpectCalls({}, "StoreProjectData out of use");
    }
    Expect(result == 1, "StoreProjectData answered %d", result);
    ExpectCalls({{Service::kFrameCount, edit_, 0, 0}}, "StoreProjectData");
    Expect(*lengthOut == length, "StoreProjectData of %d frames reported %d bytes, model %d", count,
           *lengthOut, length);
    for (size_t i = 0; i < size && ok_; ++i) {
      // With a buffer, the first length bytes are the model's entries and the rest are canaries;
      // without one, every byte is a canary.
      const uint8_t wanted = withBuffer && i < want.size() ? want[i] : kCanary;
      Expect(block->data()[i] == wanted,
             "StoreProjectData of %d frames: byte %zu is %u, expected %u", count, i,
             block->data()[i], wanted);
    }
  }

  void Title() {
    // Text bytes run from 1 to 255, never 0, so the string ends only at its terminator, which
    // memcpy copies too.
    const size_t textLength = static_cast<size_t>(random_.Int(0, 40));
    std::string text;
    for (size_t i = 0; i < textLength; ++i) text += static_cast<char>(1 + random_.Word() % 255);
    // Room for ten more bytes after the text and not one more.
    const auto title = backend_.Allocate("title", textLength + 10, kCanary);
    std::memcpy(title->data(), text.c_str(), textLength + 1);
    const int32_t frame = Frame();

    Expect(Checked(backend_.AppendTitleStatus(edit_, frame,
                                              reinterpret_cast<char*>(title->data()))) == 1,
           "AppendTitleStatus did not answer 1");
    ExpectCalls({}, "AppendTitleStatus");
    std::string want = text;
    // Only an edit in use has the phase appended: a space, four fixed bytes, a colon and the
    // phase's digits; a restored byte such as 255 gives three digits, which fills the textLength +
    // 10 bytes exactly, terminator included.
    if (model_.TitleShowsPhase())
      want += " \x8E\xFC\x8A\xFA:" + std::to_string(model_.PhaseAt(frame));
    want.push_back('\0');
    const std::string got(reinterpret_cast<const char*>(title->data()), want.size());
    Expect(got == want, "title at frame %d ends \"%s\", expected \"%s\"", frame,
           got.substr(textLength).c_str(), want.substr(textLength).c_str());
    for (size_t i = want.size(); i < title->size() && ok_; ++i)
      Expect(title->data()[i] == kCanary, "title at frame %d: byte %zu past its end written", frame,
             i);
  }

  Backend& backend_;
  Random random_;
  uint64_t seed_;
  int steps_;
  bool ok_ = true;
  uint32_t edit_ = 0;
  reference::CadenceModel model_;
};

}  // namespace

const Position& CurrentPosition() { return position; }

bool ParseOptions(int argc, char** argv, const char* program, Options& options) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s Velbrin.qvf [sessions] [first-seed] [steps]\n", program);
    return false;
  }
  options.plugin = argv[1];
  if (argc > 2) options.sessions = std::strtol(argv[2], nullptr, 10);
  if (argc > 3) options.firstSeed = std::strtoull(argv[3], nullptr, 10);
  if (argc > 4) options.steps = static_cast<int>(std::strtol(argv[4], nullptr, 10));
  return true;
}

int RunSessions(Backend& backend, const Options& options, const char* program) {
  const auto began = std::chrono::steady_clock::now();
  long failures = 0;
  // Every session runs even after a failure, and the exit status is 1 if any session failed.
  for (long k = 0; k < options.sessions; ++k) {
    Session session(backend, options.firstSeed + static_cast<uint64_t>(k), options.steps);
    if (!session.Run()) ++failures;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  std::printf("%s: %ld sessions (seeds %" PRIu64 " to %" PRIu64
              "), %ld steps, %ld of them with the table in use, %ld callback runs, %ld failed, "
              "%.1f s\n",
              program, options.sessions, options.firstSeed,
              options.firstSeed + static_cast<uint64_t>(options.sessions) - 1, tally.steps,
              tally.stepsInUse, tally.callbacks, failures, seconds);
  return failures == 0 ? 0 : 1;
}

}  // namespace sessions
