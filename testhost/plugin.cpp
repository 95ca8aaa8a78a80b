/*
 * Holds the loaded plug-in module and calls its callbacks through the slots of an editor-side copy
 * of its filter record. LoadPlugin loads the module, and TakeRecord calls GetFilterTable,
 * snapshots the returned record and builds hostCopy with the service table's address written at
 * kServices. Every callback takes its function address from hostCopy through Slot and passes
 * hostCopy's address as the filter argument. It copies the case's buffers into GuardedBytes that
 * grant only the agreed ranges, calls the module, and copies the bytes back. sessionOpen tracks
 * whether Startup ran without a later Shutdown, so reload, unload and StartSession close the
 * session first.
 */
#include "plugin.h"

#include <algorithm>
#include <cstring>

#include "backend.h"
#include "fake_host.h"
#include "harness.h"

namespace testhost {

LoadedPlugin plugin;

namespace {

// Reads from the editor's copy, so each slot holds the function address the module's record had
// when TakeRecord copied it.
uint32_t Slot(uint32_t offset) { return WordAt(plugin.hostCopy.data(), offset); }

// Every callback gets this address, so the plug-in reaches its services only through the copy and
// never through its own record.
uint32_t Filter() { return Address(plugin.hostCopy.data()); }

bool TakeRecord() {
  const uint32_t get = ExportByName("GetFilterTable");
  if (get == 0) return false;
  // A zero export address means the module has no GetFilterTable, and the call is skipped.
  const uint32_t record = CallModule("GetFilterTable", get, {});
  // The 32-bit result is used directly as a pointer into this process, so the module's memory must
  // lie at that address here.
  plugin.record = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(record));
  if (plugin.record == nullptr) return false;
  plugin.base = ModuleBase();
  // Taken before any callback runs; CheckRecordsAndServices compares the module's record against
  // these bytes after every case.
  std::memcpy(plugin.snapshot, plugin.record, filter_table::kBytes);
  // Callbacks get the editor's copy, of which the plug-in may use the service table only.
  plugin.hostCopy = GuardedBytes(filter_table::kBytes, 0, "filter record copy");
  std::memcpy(plugin.hostCopy.data(), plugin.record, filter_table::kBytes);
  const uint32_t services = Address(ServiceTable());
  // Only this word of the copy differs from the snapshot, and CheckRecordsAndServices rebuilds
  // exactly this difference when it forms its expected bytes.
  std::memcpy(plugin.hostCopy.data() + filter_table::kServices, &services, sizeof services);
  plugin.hostCopy.Grant(RecordWords({filter_table::kServices}));
  return true;
}

// Set by Startup and cleared by Shutdown, so a Shutdown is sent only to a module whose session is
// open.
bool sessionOpen = false;

}  // namespace

// The path is stored even when loading fails. LoadModule fills error on its own, while a failure
// of TakeRecord gets the single message below.
bool LoadPlugin(const std::string& path, std::string& error) {
  plugin.path = path;
  if (!LoadModule(path, error)) return false;
  if (!TakeRecord()) {
    error = "GetFilterTable is missing or returned null";
    return false;
  }
  return true;
}

// The open session is shut down before the module is replaced. TakeRecord runs only if
// ReloadModule succeeded, and it rebuilds the snapshot and the editor's copy.
bool ReloadPlugin() {
  if (sessionOpen) Shutdown();
  return ReloadModule() && TakeRecord();
}

// record is nulled so that CheckRecordsAndServices skips its comparison with the module's record
// once the module is gone.
void UnloadPlugin() {
  if (sessionOpen) Shutdown();
  UnloadModule();
  plugin.record = nullptr;
  plugin.hostCopy = GuardedBytes();
}

// memcpy reads the word at any byte offset, with no alignment or aliasing rule. For example,
// offset 96 reads bytes 96 to 99 in host byte order.
uint32_t WordAt(const void* record, uint32_t offset) {
  uint32_t word;
  std::memcpy(&word, static_cast<const uint8_t*>(record) + offset, sizeof word);
  return word;
}

GuardedBytes EditorProcessingRecord(const uint32_t* words) {
  using namespace processing_record;
  // All kWords words are copied, so the bytes match the case's array. Only the seven listed
  // offsets are granted.
  GuardedBytes record(kWords * 4, 0, "processing record");
  std::memcpy(record.data(), words, kWords * 4);
  record.Grant(RecordWords({kFlags, kPicture, kWidth, kHeight, kPitch, kFrameNumber, kEditHandle}));
  return record;
}

// The case's source shape is saved and put back afterwards, so a probe render does not disturb the
// shape a case has set. The flags word stays 0, which renders in the normal field order.
int32_t RenderOnePixel(int32_t frame) {
  const SourceShape shape = fakeHost.sourceShape;
  fakeHost.sourceShape = {1, 1, 1};
  GuardedBytes pixel(kBytesPerPixel, 0, "output picture");
  pixel.Grant(PictureRows(1, 1, 1, Rows::kAll, Access::kWrite));
  uint32_t processing[processing_record::kWords] = {};
  using namespace processing_record;
  processing[kPicture / 4] = Address(pixel.data());
  processing[kWidth / 4] = 1;
  processing[kHeight / 4] = 1;
  processing[kPitch / 4] = 1;
  processing[kFrameNumber / 4] = static_cast<uint32_t>(frame);
  processing[kEditHandle / 4] = kEdit;
  // The result is returned unchecked; callers such as ReadTable use the render only for its side
  // effect on the plug-in's state.
  const int32_t result = RenderFrame(processing);
  fakeHost.sourceShape = shape;
  return result;
}

int32_t Startup() {
  // sessionOpen becomes true even when Startup does not return 1, so a later StartSession or
  // UnloadPlugin still sends Shutdown.
  const auto result =
      static_cast<int32_t>(CallModule("Startup", Slot(filter_table::kStartup), {Filter()}));
  sessionOpen = true;
  return result;
}

int32_t Shutdown() {
  // The flag is cleared before the call, so the session counts as closed whatever Shutdown
  // returns.
  sessionOpen = false;
  return static_cast<int32_t>(CallModule("Shutdown", Slot(filter_table::kShutdown), {Filter()}));
}

int32_t RenderFrame(uint32_t* processing) {
  GuardedBytes record = EditorProcessingRecord(processing);
  const auto result = static_cast<int32_t>(CallModule(
      "RenderFrame", Slot(filter_table::kRenderFrame), {Filter(), Address(record.data())}));
  // The whole record is copied back, so RenderAndCheck can compare it word by word with what it
  // handed in and catch any write.
  std::memcpy(processing, record.data(), processing_record::kWords * 4);
  return result;
}

int32_t KeepFrameForSave(uint32_t edit, int32_t saveIndex, int32_t frame, int32_t targetRate) {
  // Signed arguments travel as two's complement, so a saveIndex of -1 reaches the plug-in as
  // 0xFFFFFFFF.
  return static_cast<int32_t>(
      CallModule("KeepFrameForSave", Slot(filter_table::kKeepFrameForSave),
                 {Filter(), edit, static_cast<uint32_t>(saveIndex), static_cast<uint32_t>(frame),
                  static_cast<uint32_t>(targetRate)}));
}

int32_t RestoreProjectData(uint32_t edit, const void* block, uint32_t length) {
  GuardedBytes bytes;
  if (block != nullptr) {
    bytes = GuardedBytes(length, 0, "project data block");
    std::memcpy(bytes.data(), block, length);
    bytes.MakeReadOnly();
  }
  // A null block is passed as address 0 with length unchanged, so null with 100 reaches the
  // plug-in as the pair (0, 100).
  return static_cast<int32_t>(
      CallModule("RestoreProjectData", Slot(filter_table::kRestoreProjectData),
                 {Filter(), edit, block == nullptr ? 0 : Address(bytes.data()), length}));
}

namespace {

int32_t StoreInto(uint32_t edit, GuardedBytes* buffer, int32_t* length) {
  // The length gets a guarded word of its own, granted write-only and copied back after the call.
  // This is how TableInUse sees whether a refusal left the word untouched.
  GuardedBytes word(sizeof *length, 0, "project data length word");
  std::memcpy(word.data(), length, sizeof *length);
  word.Grant({{0, sizeof *length, Access::kWrite}});
  const auto result = static_cast<int32_t>(CallModule(
      "StoreProjectData", Slot(filter_table::kStoreProjectData),
      {Filter(), edit, buffer == nullptr ? 0 : Address(buffer->data()), Address(word.data())}));
  std::memcpy(length, word.data(), sizeof *length);
  return result;
}

}  // namespace

int32_t StoreProjectData(uint32_t edit, std::span<uint8_t> buffer, int32_t* length) {
  GuardedBytes bytes(buffer.size(), 0, "project data buffer");
  std::copy(buffer.begin(), buffer.end(), bytes.data());
  bytes.Grant({{0, buffer.size(), Access::kWrite}});
  const int32_t result = StoreInto(edit, &bytes, length);
  // The whole guarded buffer is copied back, so bytes the plug-in did not write keep the caller's
  // values, for example the tests' canaries.
  std::copy(bytes.data(), bytes.end(), buffer.begin());
  return result;
}

int32_t StoreProjectData(uint32_t edit, std::nullptr_t, int32_t* length) {
  return StoreInto(edit, nullptr, length);
}

int32_t AppendTitleStatus(uint32_t edit, int32_t frame, std::span<char> title) {
  GuardedBytes bytes(title.size(), 0, "title");
  std::copy(title.begin(), title.end(), bytes.data());
  // With no terminator in the buffer, text equals the buffer size, and the grant below covers the
  // whole buffer.
  const size_t text =
      static_cast<size_t>(std::find(title.begin(), title.end(), '\0') - title.begin());
  // The grant covers the text plus kTitleRoom bytes, clipped to the buffer's end, so a suffix
  // longer than that room faults instead of landing in the caller's memory.
  bytes.Grant({{0, std::min(text + kTitleRoom, title.size()), Access::kReadWrite}});
  const auto result = static_cast<int32_t>(
      CallModule("AppendTitleStatus", Slot(filter_table::kAppendTitleStatus),
                 {Filter(), edit, static_cast<uint32_t>(frame), Address(bytes.data())}));
  std::copy(bytes.data(), bytes.end(), title.begin());
  return result;
}

int32_t HandleMessage(uint32_t message, uint32_t first, uint32_t second, uint32_t edit) {
  // Unlike the other callbacks, this one takes a fixed window value first and the filter argument
  // last.
  constexpr uint32_t kWindow = 0x00010042;
  return static_cast<int32_t>(CallModule("HandleMessage", Slot(filter_table::kHandleMessage),
                                         {kWindow, message, first, second, edit, Filter()}));
}

void StartSession(int32_t maxFrames) {
  if (sessionOpen) Shutdown();
  // The fake host is reset and maxFrames is set before Startup, so Startup sees the case's
  // maximum. Closing the edit afterwards and forgetting the calls leaves tableInUse 0 and an empty
  // call log.
  fakeHost = FakeHost{};
  fakeHost.maxFrames = maxFrames;
  SetCtrlHeld(false);
  Check(Startup() == 1, "Startup did not return 1");
  HandleMessage(message::kEditClosed, 0);
  ForgetCalls();
}

std::vector<uint8_t> ReadTable(int32_t count) {
  const std::vector<ServiceCall> calls = fakeHost.calls;
  const int32_t frameCount = fakeHost.frameCount;

  RenderOnePixel(0);

  // A count of 0 or less gives an empty buffer, but frameCount still takes the raw count, and the
  // check expects length to equal it.
  std::vector<uint8_t> table(static_cast<size_t>(count > 0 ? count : 0));
  fakeHost.frameCount = count;
  // Starting at -1 means a length word the plug-in never wrote fails the check for any count of 0
  // or more.
  int32_t length = -1;
  const int32_t result = StoreProjectData(kEdit, table, &length);
  Check(result == 1 && length == count, "StoreProjectData returned " + std::to_string(result) +
                                            " with length " + std::to_string(length) + " reading " +
                                            std::to_string(count) + " entries");

  // The calls and frameCount are put back, so reading the table leaves no trace in what a case
  // later checks.
  fakeHost.calls = calls;
  fakeHost.frameCount = frameCount;
  return table;
}

bool TableInUse() {
  const std::vector<ServiceCall> calls = fakeHost.calls;
  fakeHost.calls.clear();
  // A sentinel that the plug-in has no reason to write, so an untouched length word can be told
  // apart from a written one.
  constexpr int32_t kUntouched = 0x7EADBEEF;
  int32_t length = kUntouched;
  // The log is cleared first, so any service call made during a refusal shows up in the check
  // below.
  const int32_t result = StoreProjectData(kEdit, nullptr, &length);
  Check(result == 0 || result == 1, "StoreProjectData returned " + std::to_string(result));
  if (result == 0) {
    Check(fakeHost.calls.empty(), "StoreProjectData called a service before refusing");
    Check(length == kUntouched, "StoreProjectData wrote the length word while refusing");
  }
  fakeHost.calls = calls;
  return result == 1;
}

void WriteTable(const std::vector<uint8_t>& entries) {
  const std::vector<ServiceCall> calls = fakeHost.calls;
  Check(RestoreProjectData(kEdit, entries.data(), static_cast<uint32_t>(entries.size())) == 1,
        "RestoreProjectData did not return 1");
  fakeHost.calls = calls;
}

std::vector<uint8_t> DefaultPattern(int32_t count) {
  // For example, a count of 7 gives 0 1 2 3 4 0 1.
  std::vector<uint8_t> entries(static_cast<size_t>(count));
  for (size_t i = 0; i < entries.size(); ++i) entries[i] = static_cast<uint8_t>(i % 5);
  return entries;
}

void CheckRecordsAndServices() {
  // A service the fake host cannot name means the plug-in called outside the known service slots
  // of the table.
  for (const ServiceCall& call : CallsTo(Service::kUnknown))
    Fail("the plug-in called the service at byte " + std::to_string(call.offset));
  if (plugin.record != nullptr &&
      std::memcmp(plugin.record, plugin.snapshot, filter_table::kBytes) != 0)
    Fail("the plug-in changed its own filter record");
  // The expected copy is the snapshot with the services word replaced, the same two steps
  // TakeRecord took to build hostCopy.
  uint8_t expected[filter_table::kBytes];
  std::memcpy(expected, plugin.snapshot, filter_table::kBytes);
  const uint32_t services = Address(ServiceTable());
  std::memcpy(expected + filter_table::kServices, &services, sizeof services);
  if (plugin.hostCopy.data() != nullptr &&
      std::memcmp(plugin.hostCopy.data(), expected, filter_table::kBytes) != 0)
    Fail("the plug-in wrote into the filter record the editor handed it");
}

}  // namespace testhost
