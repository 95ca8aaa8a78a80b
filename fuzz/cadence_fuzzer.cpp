// Turns each input into a session on the cadence logic's edit session: start-ups of some
// capacity, restored blocks, opened and closed edits, the editing keys and the button, project
// saves, lookups, save decisions and rendered pictures, with any numbers at all where the
// host's contract allows only some. Sanitizers watch every
// access; the session checks what must hold whatever the input (commands write 0 to 4, a
// full group keeps four frames at 24 and two at 12, each output row is one source row) and
// holds every answer and, after each step, every entry to the reference model.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "abi/editor_abi.h"
#include "cadence/edit_session.h"
#include "cadence/frame_image.h"
#include "cadence/phase_table.h"
#include "cadence/save_selection.h"
#include "reference_model.h"

namespace {

constexpr uint8_t kCanary = 0xA5;

[[noreturn, gnu::format(printf, 1, 2)]] void Fail(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::fputs("cadence_fuzzer: ", stderr);
  std::vfprintf(stderr, format, args);
  std::fputc('\n', stderr);
  va_end(args);
  std::abort();
}

// A host buffer of exactly `size` bytes, so that one byte too many reaches a redzone.
using Bytes = std::unique_ptr<uint8_t[]>;
Bytes MakeBytes(size_t size, uint8_t fill) {
  Bytes bytes(new uint8_t[size]);
  std::memset(bytes.get(), fill, size);
  return bytes;
}

// Two source pictures differ in every byte: 7i + 1 and 13i + 2 are never equal modulo 256.
Bytes SourceBytes(size_t size, uint8_t factor, uint8_t offset) {
  Bytes bytes(new uint8_t[size]);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * factor + offset);
  return bytes;
}

// Room for the largest picture the fuzzer makes, 760 x 2100 pixels with padding and canaries.
constexpr size_t kLargeBytes = size_t{10} << 20;

// Drop marks that change from frame to frame without a table of their own.
struct MarkPattern {
  uint64_t bits = 0;
  bool IsMarked(int32_t frame) const { return (bits >> (static_cast<uint32_t>(frame) % 61)) & 1; }
};

class RecordingMarks final : public cadence::FrameMarkProvider {
 public:
  explicit RecordingMarks(const MarkPattern& pattern) : pattern_(pattern) {}
  bool IsDropPreferred(int32_t frame) override {
    asked.push_back(frame);
    return pattern_.IsMarked(frame);
  }
  std::vector<int32_t> asked;

 private:
  const MarkPattern& pattern_;
};

// Hands out two pictures, one for each offset, and notes every request.
class RecordingSources final : public cadence::SourceFrameProvider {
 public:
  RecordingSources(const uint8_t* previous, const uint8_t* current)
      : previous_(previous), current_(current) {}
  const uint8_t* PictureAt(int32_t frame, int32_t offset) override {
    asked.emplace_back(frame, offset);
    if (offset == -1) return previous_;
    if (offset != 0) Fail("PictureAt asked for offset %d", offset);
    return current_;
  }
  std::vector<std::pair<int32_t, int32_t>> asked;

 private:
  const uint8_t* previous_;
  const uint8_t* current_;
};

// The host's answers to the session's questions, each question noted.
class RecordingEditor final : public cadence::EditorQueries {
 public:
  int32_t CurrentFrame() override {
    ++asked;
    return currentFrame;
  }
  bool CtrlHeld() override {
    ++asked;
    return ctrl;
  }
  int32_t FrameCount() override {
    ++asked;
    return frameCount;
  }
  int32_t currentFrame = 0;
  bool ctrl = false;
  int32_t frameCount = 0;
  int asked = 0;
};

class Session {
 public:
  explicit Session(FuzzedDataProvider& in) : in_(in) {}

  void Run() {
    Start();
    for (int step = 0; step < 64 && in_.remaining_bytes() > 0; ++step) {
      Step();
      CheckTable();
    }
    session_.Shutdown();
    model_.Shutdown();
    CheckTable();
  }

 private:
  void Start() {
    static constexpr int32_t kFixed[] = {0, 1, 4096, -1, INT32_MIN};
    const int32_t maximum =
        in_.ConsumeBool() ? in_.ConsumeIntegralInRange<int32_t>(2, 40)
                          : kFixed[in_.ConsumeIntegralInRange<size_t>(0, std::size(kFixed) - 1)];
    session_.Startup(maximum);
    model_.Startup(maximum);
    marks_.bits = in_.ConsumeIntegral<uint64_t>();
    CheckTable();
  }

  void Step() {
    switch (in_.ConsumeIntegralInRange<int>(0, 12)) {
      case 0:
        return Restore();
      case 1:
        return Store();
      case 2:
        return Command();
      case 3:
        return Command();
      case 4:
        return Reset();
      case 5:
        return Lookup();
      case 6:
        return Decide();
      case 7:
        return DecideGroup();
      case 8:
        return Rebuild();
      case 9:
        marks_.bits = in_.ConsumeIntegral<uint64_t>();
        return;
      case 10:
        session_.CloseEdit();
        return model_.CloseEdit();
      case 11:
        return Rebuild();
      default: {
        // A second start-up, which a host should never send: the old storage goes back; or
        // a shut-down with more to come.
        if (in_.ConsumeBool()) {
          session_.Shutdown();
          return model_.Shutdown();
        }
        const int32_t maximum = in_.ConsumeIntegralInRange<int32_t>(-2, 40);
        session_.Startup(maximum);
        return model_.Startup(maximum);
      }
    }
  }

  // Frames a host might name, most of them near the places where arithmetic turns.
  int32_t Frame() {
    const int32_t capacity = model_.Capacity();
    switch (in_.ConsumeIntegralInRange<int>(0, 6)) {
      case 0:
        return in_.ConsumeIntegralInRange<int32_t>(-12, 12);
      case 1:
        return capacity + in_.ConsumeIntegralInRange<int32_t>(-12, 12);
      case 2:
        return INT32_MAX - in_.ConsumeIntegralInRange<int32_t>(0, 12);
      case 3:
        return INT32_MIN + in_.ConsumeIntegralInRange<int32_t>(0, 12);
      case 4:
        return in_.ConsumeIntegralInRange<int32_t>(0, capacity + 12);
      default:
        return in_.ConsumeIntegral<int32_t>();
    }
  }

  void CheckTable() const {
    const cadence::PhaseTable& t = session_.Phases();
    if (t.Capacity() != model_.Capacity())
      Fail("capacity %d, model %d", t.Capacity(), model_.Capacity());
    if ((t.Entries() == nullptr) != (t.Capacity() == 0))
      Fail("storage %p with capacity %d", static_cast<const void*>(t.Entries()), t.Capacity());
    const std::vector<uint8_t>& want = model_.Entries();
    for (size_t i = 0; i < want.size(); ++i)
      if (t.Entries()[i] != want[i]) Fail("entry %zu is %u, model %u", i, t.Entries()[i], want[i]);
    const int state = static_cast<int>(session_.Current());
    if (state != static_cast<int>(model_.Current()))
      Fail("state %d, model %d", state, static_cast<int>(model_.Current()));
    if (session_.KeysAct() != model_.KeysAct() ||
        session_.HasPhasesToStore() != model_.HasPhasesToStore())
      Fail("in state %d the session's answers differ from the model's", state);
  }

  // The push button, or a new edit: the default pattern either way, the state kept.
  void Reset() {
    RecordingEditor editor;
    if (in_.ConsumeBool()) {
      const uint32_t high = in_.ConsumeIntegral<uint16_t>();
      const int32_t result =
          session_.HandleMessage(WM_COMMAND, (high << 16) | editor_abi::ResetButtonId, editor);
      if (result != 1) Fail("the button answered %d", result);
      model_.Reset();
    } else {
      const int32_t result = session_.HandleMessage(editor_abi::MsgEditOpened, 0, editor);
      if (result != 0) Fail("edit opened answered %d", result);
      model_.OpenEdit();
    }
    if (editor.asked != 0) Fail("a reset asked the host %d questions", editor.asked);
  }

  void Restore() {
    if (in_.ConsumeBool()) {
      const uint32_t length = in_.ConsumeIntegral<uint32_t>();
      session_.RestoreProject(nullptr, length);
      return model_.RestoreProject(nullptr, length);
    }
    const int64_t capacity = model_.Capacity();
    const int64_t wanted = in_.ConsumeBool()
                               ? capacity + in_.ConsumeIntegralInRange<int64_t>(-3, 3)
                               : in_.ConsumeIntegralInRange<int64_t>(0, 2 * capacity + 8);
    std::vector<uint8_t> data =
        in_.ConsumeBytes<uint8_t>(static_cast<size_t>(std::max<int64_t>(wanted, 0)));
    Bytes block = MakeBytes(data.size(), 0);
    if (!data.empty()) std::memcpy(block.get(), data.data(), data.size());
    session_.RestoreProject(block.get(), static_cast<uint32_t>(data.size()));
    model_.RestoreProject(block.get(), data.size());
  }

  // A project save of an edit of any frame count: refused, asking nothing and writing
  // nothing, unless the table holds the open edit's phases.
  void Store() {
    RecordingEditor editor;
    editor.frameCount = Frame();
    const int32_t count = editor.frameCount;
    std::vector<uint8_t> want;
    const bool stores = model_.HasPhasesToStore();
    const int32_t length = stores ? model_.Store(count, &want) : 0;
    if (length < 0 || length > model_.Capacity()) Fail("model stores %d bytes", length);
    constexpr int32_t kUntouched = 0x5A5A5A5A;
    int32_t got = kUntouched;
    if (in_.ConsumeBool()) {
      if (session_.StoreProject(editor, nullptr, &got) != stores)
        Fail("StoreProject(%d, null) stored %d, model %d", count, !stores, stores);
      if (editor.asked != (stores ? 1 : 0)) Fail("StoreProject asked %d questions", editor.asked);
      if (got != (stores ? length : kUntouched))
        Fail("StoreProject(%d, null) = %d, model %d", count, got, length);
      return;
    }
    const size_t spare = in_.ConsumeIntegralInRange<size_t>(0, 16);
    const size_t size = static_cast<size_t>(length) + spare;
    Bytes block = MakeBytes(size, kCanary);
    if (session_.StoreProject(editor, block.get(), &got) != stores)
      Fail("StoreProject(%d) stored %d, model %d", count, !stores, stores);
    if (got != (stores ? length : kUntouched))
      Fail("StoreProject(%d) = %d, model %d", count, got, length);
    if (length > 0 && std::memcmp(block.get(), want.data(), want.size()) != 0)
      Fail("StoreProject(%d) wrote other bytes than the table's", count);
    for (size_t i = static_cast<size_t>(length); i < size; ++i)
      if (block[i] != kCanary) Fail("StoreProject(%d) wrote byte %zu past its length", count, i);
  }

  // A key in the host's main window: a command at the current frame while the keys act,
  // nothing and no question to the host otherwise; a key that is no command only asks.
  void Command() {
    static constexpr uint32_t kKeys[] = {VK_HOME, VK_INSERT, VK_DELETE, 0x124, 0x41};
    RecordingEditor editor;
    editor.currentFrame = Frame();
    editor.ctrl = in_.ConsumeBool();
    const int32_t frame = editor.currentFrame;
    const bool ctrl = editor.ctrl;
    const int kind = in_.ConsumeIntegralInRange<int>(0, 4);
    const bool acts = model_.KeysAct();
    const bool command = acts && kind <= 2;
    const std::vector<uint8_t> before = model_.Entries();
    const int32_t result = session_.HandleMessage(editor_abi::MsgMainKeyDown, kKeys[kind], editor);
    if (result != (command ? 1 : 0)) Fail("key %d at %d answered %d", kind, frame, result);
    if (editor.asked != (command ? 2 : acts ? 1 : 0))
      Fail("key %d at %d asked the host %d questions", kind, frame, editor.asked);
    if (!command) return;
    if (kind == 0) {
      model_.RestartCycleAt(frame, ctrl);
    } else {
      model_.ShiftPhasesFrom(frame, kind == 1 ? 1 : 4, ctrl);
    }
    // Entries the command reaches hold 0 to 4 afterwards; the others keep their bytes.
    const cadence::PhaseTable& t = session_.Phases();
    for (int32_t i = 0; i < t.Capacity(); ++i) {
      const bool reached = ctrl || i >= frame;
      const size_t at = static_cast<size_t>(i);
      const uint8_t entry = t.Entries()[at];
      if (reached && entry > 4)
        Fail("command %d at %d ctrl %d left %u in entry %d", kind, frame, ctrl, entry, i);
      if (!reached && entry != before[at])
        Fail("command %d at %d ctrl %d changed entry %d before the frame", kind, frame, ctrl, i);
    }
  }

  void Lookup() {
    const int32_t frame = Frame();
    const int32_t got = session_.Phases().PhaseAt(frame);
    const int32_t want = model_.PhaseAt(frame);
    if (got != want) Fail("PhaseAt(%d) = %d, model %d", frame, got, want);
    const bool stored = frame >= 0 && frame < model_.Capacity();
    if (!stored && (got < 0 || got > 4)) Fail("PhaseAt(%d) = %d off the table", frame, got);
  }

  int32_t Rate() {
    switch (in_.ConsumeIntegralInRange<int>(0, 3)) {
      case 0:
        return 24;
      case 1:
        return 12;
      case 2:
        return in_.ConsumeIntegralInRange<int32_t>(-40, 40);
      default:
        return in_.ConsumeIntegralInRange<int32_t>(INT32_MIN / 5, INT32_MAX / 5);
    }
  }

  bool CheckedDecision(int32_t saveIndex, int32_t frame, int32_t rate) {
    RecordingMarks marks(marks_);
    const bool got = session_.IsFrameKept(saveIndex, frame, rate, marks);
    const MarkPattern& pattern = marks_;
    const reference::SaveDecision want =
        model_.IsFrameKept(saveIndex, frame, rate, [&](int32_t f) { return pattern.IsMarked(f); });
    if (got != want.kept)
      Fail("IsFrameKept(%d, %d, %d) = %d, model %d", saveIndex, frame, rate, got, want.kept);
    if (marks.asked != want.queried)
      Fail("IsFrameKept(%d, %d, %d) asked %zu marks, model %zu", saveIndex, frame, rate,
           marks.asked.size(), want.queried.size());
    const size_t n = marks.asked.size();
    const bool countFits = rate == 24   ? n >= 1 && n <= 5
                           : rate == 12 ? n == 2 || n == 7 || n == 12
                                        : n == 0;
    if (!countFits) Fail("IsFrameKept at %d asked %zu marks", rate, n);
    return got;
  }

  void Decide() {
    const int32_t saveIndex = Frame();
    const int32_t frame = Frame();
    CheckedDecision(saveIndex, frame, Rate());
  }

  // The five frames of one group, asked in turn while nothing changes.
  void DecideGroup() {
    const int32_t first = std::clamp(Frame(), 0, INT32_MAX - 4);
    const int32_t start =
        5 * in_.ConsumeIntegralInRange<int32_t>(INT32_MIN / 5, (INT32_MAX - 4) / 5);
    const int32_t rate = in_.ConsumeBool() ? 24 : 12;
    int kept = 0;
    for (int32_t i = 0; i < 5; ++i) kept += CheckedDecision(start + i, first + i, rate) ? 1 : 0;
    if (kept != (rate == 24 ? 4 : 2)) Fail("group at %d kept %d frames at %d", first, kept, rate);
  }

  struct Shape {
    int32_t width;
    int32_t height;
  };

  // Mostly pictures of a few pixels; some with rows long enough for the wide copies, now and
  // then one large enough to be copied around the cache, and widths and heights below 0.
  Shape PictureShape() {
    // An input that has run out reads as 0, and runs of 0xFF bytes are common: both give the
    // small, quick case. The large one, 9 MB a picture, takes one value of its own.
    const int kind = in_.ConsumeIntegralInRange<int>(0, 4095);
    if (kind == 2749)
      return {in_.ConsumeIntegralInRange<int32_t>(700, 760),
              in_.ConsumeIntegralInRange<int32_t>(2000, 2100)};
    if (kind >= 300 && kind < 600)
      return {in_.ConsumeIntegralInRange<int32_t>(INT32_MIN, -1),
              in_.ConsumeIntegralInRange<int32_t>(0, 9)};
    if (kind >= 600 && kind < 900)
      return {in_.ConsumeIntegralInRange<int32_t>(-2, 9),
              in_.ConsumeIntegralInRange<int32_t>(INT32_MIN, 0)};
    if (kind >= 900 && kind < 2000)
      return {in_.ConsumeIntegralInRange<int32_t>(10, 100),
              in_.ConsumeIntegralInRange<int32_t>(0, 12)};
    return {in_.ConsumeIntegralInRange<int32_t>(-2, 9), in_.ConsumeIntegralInRange<int32_t>(0, 9)};
  }

  void Rebuild() {
    const Shape shape = PictureShape();
    const int32_t width = shape.width;
    const int32_t height = shape.height;
    const int32_t pitch = std::max(width, 0) + in_.ConsumeIntegralInRange<int32_t>(0, 4);
    const int32_t frame = Frame();
    const bool swapped = in_.ConsumeBool();
    const bool canaryRow = in_.ConsumeBool();
    // Where the pictures start against 16-byte lines; a source that starts on its allocation
    // keeps the redzone in front of it.
    const size_t outShift = in_.ConsumeIntegralInRange<size_t>(0, 15);
    const size_t sourceShift = in_.ConsumeBool() ? in_.ConsumeIntegralInRange<size_t>(1, 15) : 0;

    const size_t rows = static_cast<size_t>(std::max(height, 0));
    const size_t rowBytes = static_cast<size_t>(std::max(width, 0)) * cadence::kBytesPerPixel;
    const size_t stride = static_cast<size_t>(pitch) * cadence::kBytesPerPixel;
    // Sources end right after the last pixel of their last row; nothing past it is theirs.
    const size_t sourceSize = rows == 0 || rowBytes == 0 ? 0 : (rows - 1) * stride + rowBytes;
    const size_t outSize =
        outShift + rows * stride + (canaryRow ? stride + cadence::kBytesPerPixel : 0);
    uint8_t* previous;
    uint8_t* current;
    uint8_t* outBytes;
    Bytes previousBytes;
    Bytes currentBytes;
    Bytes freshOut;
    if (outSize <= kLargeBytes / 2) {
      previousBytes = SourceBytes(sourceShift + sourceSize, 7, 1);
      currentBytes = SourceBytes(sourceShift + sourceSize, 13, 2);
      previous = previousBytes.get() + sourceShift;
      current = currentBytes.get() + sourceShift;
      freshOut = MakeBytes(outSize, kCanary);
      outBytes = freshOut.get();
    } else {
      // Filling megabytes afresh for every input would slow the whole run, so large pictures
      // lie at the ends of buffers made once.
      static const Bytes largePrevious = SourceBytes(kLargeBytes, 7, 1);
      static const Bytes largeCurrent = SourceBytes(kLargeBytes, 13, 2);
      static const Bytes largeOut = MakeBytes(kLargeBytes, 0);
      previous = largePrevious.get() + (kLargeBytes - sourceSize);
      current = largeCurrent.get() + (kLargeBytes - sourceSize);
      outBytes = largeOut.get() + (kLargeBytes - outSize);
      std::memset(outBytes, kCanary, outSize);
    }
    uint8_t* out = outBytes + outShift;

    RecordingSources sources(previous, current);
    session_.RenderFrame({out, width, height, pitch}, frame, swapped, sources);
    model_.FrameRendered();

    const bool woven = model_.IsWoven(frame);
    const std::vector<std::pair<int32_t, int32_t>> wantAsked =
        woven ? std::vector<std::pair<int32_t, int32_t>>{{frame, -1}, {frame, 0}}
              : std::vector<std::pair<int32_t, int32_t>>{{frame, 0}};
    if (sources.asked != wantAsked)
      Fail("frame %d (woven %d) fetched %zu pictures in another order", frame, woven,
           sources.asked.size());
    for (size_t r = 0; r < rows; ++r) {
      const bool fromPrevious = model_.SourceOfRow(frame, static_cast<int64_t>(r), swapped) ==
                                reference::RowSource::kPrevious;
      const uint8_t* source = fromPrevious ? previous : current;
      if (rowBytes > 0 && std::memcmp(out + r * stride, source + r * stride, rowBytes) != 0)
        Fail("frame %d row %zu is not row %zu of the %s picture", frame, r, r,
             fromPrevious ? "previous" : "current");
    }
    // Every byte of the allocation outside the rows' pixels keeps its canary: in front of the
    // picture, between rows and after the last one.
    auto untouched = [&](size_t from, size_t to) {
      for (size_t j = from; j < to; ++j)
        if (outBytes[j] != kCanary)
          Fail("frame %d (%dx%d pitch %d) wrote byte %zd outside the picture", frame, width, height,
               pitch, static_cast<ptrdiff_t>(j) - static_cast<ptrdiff_t>(outShift));
    };
    untouched(0, outShift);
    for (size_t r = 0; r < rows; ++r)
      untouched(outShift + r * stride + rowBytes, outShift + (r + 1) * stride);
    untouched(outShift + rows * stride, outSize);
  }

  FuzzedDataProvider& in_;
  cadence::EditSession session_;
  reference::CadenceModel model_;
  MarkPattern marks_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  Session(in).Run();
  return 0;
}
