// The randomized editor sessions against the real plug-in run in the CPU emulator, natively:
// every record, picture and buffer is handed over with exactly the bytes the plug-in may touch
// (of the pictures the rows the phase takes from each, of the output its rows without the
// padding, of the records the words it reads), and each access outside them is a mismatch
// that names the callback, the address, the memory and the instruction.
//
//   emu_sessions Velbrin.qvf [sessions=1000] [first-seed=1] [steps=40]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "emu/guest_records.h"
#include "emu/plugin_machine.h"
#include "fake_editor.h"
#include "session_backend.h"

namespace sessions {
namespace {

namespace guest = emu::guest;
namespace table = emu::guest::filter_table;

// Pages are 4096 bytes, and LowMemory rounds every allocation up to a whole number of them.
constexpr size_t kPage = 4096;

// Null maps to guest address 0 without going through GuestAddress, so an optional pointer handed
// to the plug-in stays recognisably absent.
uint32_t Guest(const void* pointer) { return pointer == nullptr ? 0 : emu::GuestAddress(pointer); }
// The reverse of Guest is a plain widening cast: the code uses a 32-bit guest address as the
// native address itself.
uint8_t* Native(uint32_t address) {
  return reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(address));
}

// Low pages with the bytes at their end, registered with the machine for as long as they live.
class LowMemory final : public EditorMemory {
 public:
  // Rounds the size up to whole pages and places the bytes flush against the end of the
  // allocation, so the first byte past them lies on the next page. For 5000 bytes, pages_ is 8192
  // and data_ starts 3192 bytes in. The region starts out readable and writable over all of its
  // bytes; Allow or AllowSpans narrows that later.
  LowMemory(emu::PluginMachine& machine, const char* name, size_t size, uint8_t fill)
      : machine_(machine), pages_((size + kPage - 1) / kPage * kPage) {
    base_ = static_cast<uint8_t*>(emu::AllocateLow(pages_));
    // Nothing can be handed to the plug-in without low memory, so the process exits with status 3,
    // the same status main uses when the plug-in cannot be loaded.
    if (base_ == nullptr) {
      std::fprintf(stderr, "emu_sessions: no low memory for %zu bytes\n", size);
      std::exit(3);
    }
    data_ = base_ + pages_ - size;
    size_ = size;
    std::memset(data_, fill, size);
    const uint32_t begin = emu::GuestAddress(data_);
    region_ = machine_.AddRegion(name, data_, size,
                                 {{begin, begin + static_cast<uint32_t>(size), emu::kReadWrite}});
  }
  // The region is removed before its pages are freed, so the machine never holds a region over
  // released memory.
  ~LowMemory() override {
    machine_.RemoveRegion(region_);
    emu::FreeLow(base_, pages_);
  }
  // A copy would remove the same region and free the same pages a second time.
  LowMemory(const LowMemory&) = delete;
  LowMemory& operator=(const LowMemory&) = delete;

  // Each grant is a pair of offsets into data_ with read and write flags, and it becomes a span of
  // guest addresses. The new set replaces the region's spans, so any range left out of the grants
  // loses all access.
  void Allow(const std::vector<Grant>& grants) override {
    std::vector<emu::Span> spans;
    const uint32_t begin = emu::GuestAddress(data_);
    for (const Grant& grant : grants) {
      const auto access =
          static_cast<uint8_t>((grant.read ? emu::kRead : 0) | (grant.write ? emu::kWrite : 0));
      spans.push_back({begin + static_cast<uint32_t>(grant.begin),
                       begin + static_cast<uint32_t>(grant.end), access});
    }
    machine_.SetSpans(region_, std::move(spans));
  }
  void AllowSpans(std::vector<emu::Span> spans) { machine_.SetSpans(region_, std::move(spans)); }

 private:
  emu::PluginMachine& machine_;
  size_t pages_;
  uint8_t* base_ = nullptr;
  int region_ = -1;
};

class EmulatorBackend final : public Backend {
 public:
  // False with `error` set when the plug-in gives no filter table.
  bool Start(std::unique_ptr<emu::PluginMachine> machine, std::string& error) {
    machine_ = std::move(machine);
    const uint32_t get = machine_->Export("GetFilterTable");
    // GetFilterTable is called only when the plug-in exports it. Otherwise plugin stays 0, and the
    // check below reports no table.
    const uint32_t plugin = get == 0 ? 0 : machine_->Call("GetFilterTable", get, {});
    const std::string problems = TakeProblems();
    // Any failure or violation during the call counts as no table. The whole table must also be
    // readable by the plug-in before the host reads its slots natively.
    if (plugin == 0 || !problems.empty() ||
        !machine_->MayAccess(plugin, table::kBytes, emu::kRead)) {
      error = "no filter table" + (problems.empty() ? "" : ": " + problems);
      return false;
    }
    const uint8_t* pluginTable = Native(plugin);
    // memcpy reads each 4-byte slot, whatever its alignment.
    const auto slot = [&](uint32_t offset) {
      uint32_t word;
      std::memcpy(&word, pluginTable + offset, 4);
      return word;
    };
    startup_ = slot(table::kStartup);
    shutdown_ = slot(table::kShutdown);
    render_ = slot(table::kRender);
    windowProc_ = slot(table::kWindowProc);
    keepFrameForSave_ = slot(table::kKeepFrameForSave);
    restoreProjectData_ = slot(table::kRestoreProjectData);
    storeProjectData_ = slot(table::kStoreProjectData);
    appendTitleStatus_ = slot(table::kAppendTitleStatus);

    // The service table lives in low memory, so the plug-in can reach it by a 32-bit address.
    services_ = std::make_unique<LowMemory>(*machine_, "host service table",
                                            sizeof(guest::HostServiceTable), 0);
    auto& services = *reinterpret_cast<guest::HostServiceTable*>(services_->data());
    // Each service is registered with its argument count. Results go back as 32-bit words, with
    // negative frames passed as their two's-complement bits.
    services.fetchCurrentFrame = machine_->AddFunction(
        "FetchCurrentFrame", 1,
        [](const uint32_t* a) { return static_cast<uint32_t>(FetchCurrentFrame(a[0])); });
    services.fetchFrameCount = machine_->AddFunction("FetchFrameCount", 1, [](const uint32_t* a) {
      return static_cast<uint32_t>(FetchFrameCount(a[0]));
    });
    services.fetchFrameStatus =
        machine_->AddFunction("FetchFrameStatus", 3, [this](const uint32_t* a) -> uint32_t {
          // A record the plug-in passes must be writable by the plug-in. If it is not, the service
          // writes nothing and returns 0, and the complaint waits in problems_ for the next
          // TakeProblems.
          if (!Writable("FetchFrameStatus", a[2], guest::kFrameStatusBytes)) return 0;
          FetchFrameStatus(a[0], static_cast<int32_t>(a[1]), Native(a[2]));
          return 1;
        });
    services.fetchSystemInfo =
        machine_->AddFunction("FetchSystemInfo", 2, [this](const uint32_t* a) -> uint32_t {
          if (!Writable("FetchSystemInfo", a[1], guest::kSystemInfoBytes)) return 0;
          FetchSystemInfo(a[0], Native(a[1]));
          return 1;
        });
    services.fetchSourceImage = machine_->AddFunction("FetchSourceImage", 3, [](const uint32_t* a) {
      return Guest(FetchSourceImage(a[0], static_cast<int32_t>(a[1]), static_cast<int32_t>(a[2])));
    });
    // Once the table is filled, the plug-in's access is narrowed to the table's words.
    services_->AllowSpans(guest::ServiceTableWords(&services));

    // The editor's copy of the table, with the address of its services filled in.
    record_ = std::make_unique<LowMemory>(*machine_, "filter record", table::kBytes, 0);
    // The plug-in's own table is copied, then patched at kHostServices with the guest address of
    // the service table. Every callback therefore receives a record that leads back to the host's
    // services.
    std::memcpy(record_->data(), pluginTable, table::kBytes);
    const uint32_t servicesAddress = Guest(&services);
    std::memcpy(record_->data() + table::kHostServices, &servicesAddress, 4);
    record_->AllowSpans(guest::FilterRecordWords(record_->data()));
    return true;
  }

  std::unique_ptr<EditorMemory> Allocate(const char* name, size_t size, uint8_t fill) override {
    return std::make_unique<LowMemory>(*machine_, name, size, fill);
  }
  // Every callback receives the editor's record as its first argument, except HandleMessage, which
  // passes it last.
  int32_t Startup() override { return Run("Startup", startup_, {Record()}); }
  int32_t Shutdown() override { return Run("Shutdown", shutdown_, {Record()}); }
  int32_t RenderFrame(const RenderWork& work) override {
    // A fresh processing record is made for each call and filled with work.fill first, so any byte
    // that no field sets keeps that value. Its region is removed when the call returns.
    LowMemory memory(*machine_, "processing record", sizeof(guest::ProcessingRecord), work.fill);
    auto& record = *reinterpret_cast<guest::ProcessingRecord*>(memory.data());
    record.flags = work.flags;
    record.output = Guest(work.output);
    record.width = work.width;
    record.height = work.height;
    record.pitch = work.pitch;
    record.frame = work.frame;
    record.edit = work.edit;
    memory.AllowSpans(guest::ProcessingRecordWords(&record));
    return Run("RenderFrame", render_, {Record(), Guest(&record)});
  }
  int32_t HandleMessage(uint32_t window, uint32_t message, uint32_t wParam, int32_t lParam,
                        uint32_t edit) override {
    // lParam goes to the plug-in as its two's-complement bits.
    return Run("HandleMessage", windowProc_,
               {window, message, wParam, static_cast<uint32_t>(lParam), edit, Record()});
  }
  int32_t KeepFrameForSave(uint32_t edit, int32_t saveIndex, int32_t frame,
                           int32_t targetRate) override {
    return Run("KeepFrameForSave", keepFrameForSave_,
               {Record(), edit, static_cast<uint32_t>(saveIndex), static_cast<uint32_t>(frame),
                static_cast<uint32_t>(targetRate)});
  }
  int32_t RestoreProjectData(uint32_t edit, const uint8_t* block, uint32_t length) override {
    return Run("RestoreProjectData", restoreProjectData_, {Record(), edit, Guest(block), length});
  }
  int32_t StoreProjectData(uint32_t edit, uint8_t* block, int32_t* length) override {
    return Run("StoreProjectData", storeProjectData_,
               {Record(), edit, Guest(block), Guest(length)});
  }
  int32_t AppendTitleStatus(uint32_t edit, int32_t frame, char* title) override {
    return Run("AppendTitleStatus", appendTitleStatus_,
               {Record(), edit, static_cast<uint32_t>(frame), Guest(title)});
  }
  void SetCtrlHeld(bool held) override { machine_->SetCtrlHeld(held); }

  // Problems are joined by "; " in this order: those Writable noted since the last call, then
  // callback failures, then access violations. std::exchange empties problems_, so each problem is
  // reported only once.
  std::string TakeProblems() override {
    std::string problems = std::exchange(problems_, {});
    const auto add = [&](const std::string& problem) {
      problems += (problems.empty() ? "" : "; ") + problem;
    };
    for (const emu::CallFailure& failure : machine_->TakeFailures())
      add(failure.callback + ": " + failure.what);
    for (const emu::Violation& violation : machine_->TakeViolations()) add(violation.ToString());
    return problems;
  }

 private:
  uint32_t Record() const { return Guest(record_->data()); }

  // The callback's name goes with each call, so failures and violations can name it.
  int32_t Run(const char* callback, uint32_t address, std::initializer_list<uint32_t> args) {
    return static_cast<int32_t>(machine_->Call(callback, address, args));
  }

  // A record the editor is to fill must lie where the plug-in itself could write it.
  bool Writable(const char* service, uint32_t address, uint32_t bytes) {
    if (machine_->MayAccess(address, bytes, emu::kWrite)) return true;
    // The message fits in 160 bytes; snprintf cuts off anything longer.
    char text[160];
    std::snprintf(text, sizeof text, "%s handed a %u-byte record at 0x%08x that is not its own",
                  service, bytes, address);
    problems_ += (problems_.empty() ? "" : "; ") + std::string(text);
    return false;
  }

  // machine_ is declared before the LowMemory members, so it is destroyed after them. Their
  // destructors still call RemoveRegion on it.
  std::unique_ptr<emu::PluginMachine> machine_;
  std::unique_ptr<LowMemory> services_;
  std::unique_ptr<LowMemory> record_;
  std::string problems_;
  uint32_t startup_ = 0;
  uint32_t shutdown_ = 0;
  uint32_t render_ = 0;
  uint32_t windowProc_ = 0;
  uint32_t keepFrameForSave_ = 0;
  uint32_t restoreProjectData_ = 0;
  uint32_t storeProjectData_ = 0;
  uint32_t appendTitleStatus_ = 0;
};

}  // namespace
}  // namespace sessions

// emu_sessions Velbrin.qvf [sessions] [first-seed] [steps] [--processor=fast-strings]
int main(int argc, char** argv) {
  // The processor flag counts only as the last argument, and only when at least the plug-in path
  // comes before it. Decrementing argc hides the flag from ParseOptions.
  emu::Processor processor = emu::Processor::kPlain;
  if (argc > 2 && std::string(argv[argc - 1]) == "--processor=fast-strings") {
    processor = emu::Processor::kFastStrings;
    --argc;
  }
  sessions::Options options;
  // The exit status is 64 for bad arguments and 3 when the plug-in cannot be loaded or gives no
  // filter table.
  if (!sessions::ParseOptions(argc, argv, "emu_sessions", options)) return 64;
  std::string error;
  auto machine = emu::PluginMachine::Load(options.plugin, error, processor);
  sessions::EmulatorBackend backend;
  // When Load fails, Start is never called, and error already holds Load's message.
  if (machine == nullptr || !backend.Start(std::move(machine), error)) {
    std::fprintf(stderr, "emu_sessions: %s: %s\n", options.plugin, error.c_str());
    return 3;
  }
  return sessions::RunSessions(backend, options, "emu_sessions");
}
