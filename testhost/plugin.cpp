#include "plugin.h"

#include <cstring>

#include "fake_host.h"
#include "harness.h"

namespace testhost {

LoadedPlugin plugin;

namespace {

template <typename Function>
Function Slot(uint32_t offset) {
  return reinterpret_cast<Function>(static_cast<uintptr_t>(WordAt(plugin.hostCopy, offset)));
}

bool TakeRecord() {
  auto get = reinterpret_cast<GetFilterTableFn>(
      reinterpret_cast<void*>(GetProcAddress(plugin.module, "GetFilterTable")));
  if (get == nullptr) return false;
  plugin.record = static_cast<const uint8_t*>(get());
  if (plugin.record == nullptr) return false;
  std::memcpy(plugin.snapshot, plugin.record, filter_table::kBytes);
  std::memcpy(plugin.hostCopy, plugin.record, filter_table::kBytes);
  const auto services = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ServiceTable()));
  std::memcpy(plugin.hostCopy + filter_table::kServices, &services, sizeof services);
  return true;
}

bool sessionOpen = false;

}  // namespace

bool LoadPlugin(const std::string& path, std::string& error) {
  char full[MAX_PATH];
  const DWORD length = GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
  plugin.path = length > 0 && length < MAX_PATH ? full : path;
  plugin.module = LoadLibraryA(plugin.path.c_str());
  if (plugin.module == nullptr) {
    error = "LoadLibrary(" + plugin.path + ") failed, error " + std::to_string(GetLastError());
    return false;
  }
  if (!TakeRecord()) {
    error = "GetFilterTable is missing or returned null";
    return false;
  }
  return true;
}

bool ReloadPlugin() {
  if (sessionOpen) Shutdown();
  if (plugin.module != nullptr) FreeLibrary(plugin.module);
  plugin.module = LoadLibraryA(plugin.path.c_str());
  return plugin.module != nullptr && TakeRecord();
}

uint32_t WordAt(const void* record, uint32_t offset) {
  uint32_t word;
  std::memcpy(&word, static_cast<const uint8_t*>(record) + offset, sizeof word);
  return word;
}

int32_t Startup() {
  const int32_t result = Slot<StartupFn>(filter_table::kStartup)(plugin.hostCopy);
  sessionOpen = true;
  return result;
}

int32_t Shutdown() {
  sessionOpen = false;
  return Slot<ShutdownFn>(filter_table::kShutdown)(plugin.hostCopy);
}

int32_t RenderFrame(uint32_t* processing) {
  return Slot<RenderFrameFn>(filter_table::kRenderFrame)(plugin.hostCopy, processing);
}

int32_t KeepFrameForSave(uint32_t edit, int32_t saveIndex, int32_t frame, int32_t targetRate) {
  return Slot<KeepFrameForSaveFn>(filter_table::kKeepFrameForSave)(plugin.hostCopy, edit, saveIndex,
                                                                   frame, targetRate);
}

int32_t RestoreProjectData(uint32_t edit, const void* block, uint32_t length) {
  return Slot<RestoreProjectDataFn>(filter_table::kRestoreProjectData)(plugin.hostCopy, edit, block,
                                                                       length);
}

int32_t StoreProjectData(uint32_t edit, void* buffer, int32_t* length) {
  return Slot<StoreProjectDataFn>(filter_table::kStoreProjectData)(plugin.hostCopy, edit, buffer,
                                                                   length);
}

int32_t AppendTitleStatus(uint32_t edit, int32_t frame, char* title) {
  return Slot<AppendTitleStatusFn>(filter_table::kAppendTitleStatus)(plugin.hostCopy, edit, frame,
                                                                     title);
}

int32_t HandleMessage(uint32_t message, uint32_t first, uint32_t second, uint32_t edit) {
  constexpr uint32_t kWindow = 0x00010042;
  return Slot<HandleMessageFn>(filter_table::kHandleMessage)(kWindow, message, first, second, edit,
                                                             plugin.hostCopy);
}

void StartSession(int32_t maxFrames) {
  if (sessionOpen) Shutdown();
  fakeHost = FakeHost{};
  fakeHost.maxFrames = maxFrames;
  SetCtrlHeld(false);
  Check(Startup() == 1, "Startup did not return 1");
  HandleMessage(message::kEditClosed, 0);
  ForgetCalls();
}

std::vector<uint8_t> ReadTable(int32_t count) {
  const std::vector<ServiceCall> calls = fakeHost.calls;
  const SourceShape shape = fakeHost.sourceShape;
  const int32_t frameCount = fakeHost.frameCount;

  fakeHost.sourceShape = {1, 1, 1};
  uint8_t pixel[kBytesPerPixel] = {};
  uint32_t processing[processing_record::kWords] = {};
  processing[processing_record::kPicture / 4] =
      static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pixel));
  processing[processing_record::kWidth / 4] = 1;
  processing[processing_record::kHeight / 4] = 1;
  processing[processing_record::kPitch / 4] = 1;
  processing[processing_record::kEditHandle / 4] = kEdit;
  RenderFrame(processing);

  std::vector<uint8_t> table(static_cast<size_t>(count > 0 ? count : 0));
  fakeHost.frameCount = count;
  int32_t length = -1;
  const int32_t result = StoreProjectData(kEdit, table.data(), &length);
  Check(result == 1 && length == count, "StoreProjectData returned " + std::to_string(result) +
                                            " with length " + std::to_string(length) + " reading " +
                                            std::to_string(count) + " entries");

  fakeHost.calls = calls;
  fakeHost.sourceShape = shape;
  fakeHost.frameCount = frameCount;
  return table;
}

bool TableInUse() {
  const std::vector<ServiceCall> calls = fakeHost.calls;
  fakeHost.calls.clear();
  constexpr int32_t kUntouched = 0x7EADBEEF;
  int32_t length = kUntouched;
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
  std::vector<uint8_t> entries(static_cast<size_t>(count));
  for (size_t i = 0; i < entries.size(); ++i) entries[i] = static_cast<uint8_t>(i % 5);
  return entries;
}

void CheckRecordsAndServices() {
  for (const ServiceCall& call : CallsTo(Service::kUnknown))
    Fail("the plug-in called the service at byte " + std::to_string(call.offset));
  if (plugin.record != nullptr &&
      std::memcmp(plugin.record, plugin.snapshot, filter_table::kBytes) != 0)
    Fail("the plug-in changed its own filter record");
  uint8_t expected[filter_table::kBytes];
  std::memcpy(expected, plugin.snapshot, filter_table::kBytes);
  const auto services = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ServiceTable()));
  std::memcpy(expected + filter_table::kServices, &services, sizeof services);
  if (std::memcmp(plugin.hostCopy, expected, filter_table::kBytes) != 0)
    Fail("the plug-in wrote into the filter record the editor handed it");
}

}  // namespace testhost
