// The emulator back-end: the plug-in runs in a CPU emulator inside this native process. Editor
// memory is mapped for the plug-in at its own address with exactly the spans a case grants;
// the services are native functions behind the addresses of the service table. Whatever the
// emulator reports of a call (an access outside the spans, a fault, a register or stack left
// wrong) fails the running case.
#include "backend.h"

#include <iconv.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <utility>

#include "emu/plugin_machine.h"
#include "emulator.h"
#include "fake_host.h"
#include "guarded_memory.h"
#include "harness.h"
#include "host_layout.h"
#include "pe_image.h"

namespace testhost {
namespace {

constexpr size_t kPage = 4096;

// One call's stray accesses often come in runs (a whole row copied from the wrong place):
// the first few say where, the count says how many.
constexpr size_t kShownViolations = 4;

size_t PageUp(size_t bytes) { return (bytes + kPage - 1) / kPage * kPage; }

// Editor memory as the machine knows it. Blocks outlive a machine when the module is loaded
// again, and are then mapped into the new one.
struct Block {
  std::string name;
  const uint8_t* data = nullptr;
  size_t size = 0;
  std::vector<emu::Span> spans;
  int region = -1;  // in the current machine
};

struct Emulator {
  std::string path;
  emu::Processor processor = emu::Processor::kPlain;
  std::unique_ptr<emu::PluginMachine> machine;
  std::map<const void*, Block> blocks;  // by the block's allocation
  GuardedBytes services;
  bool ctrlHeld = false;
  ReportCapture* capture = nullptr;
};

// Never destroyed: editor memory held in statics may go after everything else.
Emulator& Machine() {
  static auto* emulator = new Emulator;
  return *emulator;
}

void Map(Block& block) {
  Emulator& e = Machine();
  if (e.machine != nullptr)
    block.region = e.machine->AddRegion(block.name, block.data, block.size, block.spans);
}

void Report(const std::string& what) {
  Emulator& e = Machine();
  if (e.capture != nullptr)
    e.capture->reports.push_back(what);
  else
    Fail(what, {nullptr, 0});
}

void ReportWhatWentWrong() {
  Emulator& e = Machine();
  const std::vector<emu::Violation> violations = e.machine->TakeViolations();
  const size_t shown = e.capture != nullptr ? violations.size() : kShownViolations;
  for (size_t i = 0; i < violations.size() && i < shown; ++i) Report(violations[i].ToString());
  if (violations.size() > shown)
    Report(violations.front().callback + ": and " + std::to_string(violations.size() - shown) +
           " more stray accesses");
  for (const emu::CallFailure& failure : e.machine->TakeFailures())
    Report(failure.callback + ": " + failure.what);
}

uint8_t* Pointer(uint32_t address) {
  return reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(address));
}

int32_t Signed(uint32_t word) { return static_cast<int32_t>(word); }

// The editor fills a record through the plug-in's pointer only where the plug-in itself could
// write, so that a stray pointer is reported instead of ending the test program.
bool RecordWritable(const char* service, uint32_t address, uint32_t bytes) {
  if (Machine().machine->MayAccess(address, bytes, emu::kWrite)) return true;
  Report(service + std::string(": the plug-in handed a record at ") + Hex(address) + " whose " +
         std::to_string(bytes) + " bytes it may not write");
  return false;
}

// The five services behind the table's words; every other word is closed to the plug-in.
void FillServiceTable() {
  Emulator& e = Machine();
  if (e.services.data() == nullptr)
    e.services = GuardedBytes(services::kWords * 4, 0, "editor service table");
  emu::PluginMachine& m = *e.machine;
  const auto put = [&](uint32_t offset, uint32_t address) {
    std::memcpy(e.services.data() + offset, &address, sizeof address);
  };
  put(services::kFetchCurrentFrame, m.AddFunction("FetchCurrentFrame", 1, [](const uint32_t* a) {
    return static_cast<uint32_t>(AnswerCurrentFrame(a[0]));
  }));
  put(services::kFetchFrameCount, m.AddFunction("FetchFrameCount", 1, [](const uint32_t* a) {
    return static_cast<uint32_t>(AnswerFrameCount(a[0]));
  }));
  put(services::kFetchFrameStatus, m.AddFunction("FetchFrameStatus", 3, [](const uint32_t* a) {
    if (RecordWritable("FetchFrameStatus", a[2], frame_status::kBytes))
      AnswerFrameStatus(a[0], Signed(a[1]), Pointer(a[2]));
    return 0u;
  }));
  put(services::kFetchSystemInfo, m.AddFunction("FetchSystemInfo", 2, [](const uint32_t* a) {
    if (RecordWritable("FetchSystemInfo", a[1], system_info::kBytes))
      AnswerSystemInfo(a[0], Pointer(a[1]));
    return 0u;
  }));
  put(services::kFetchSourceImage, m.AddFunction("FetchSourceImage", 3, [](const uint32_t* a) {
    return Address(AnswerSourceImage(a[0], Signed(a[1]), Signed(a[2])));
  }));
  e.services.Grant(RecordWords({services::kFetchCurrentFrame, services::kFetchFrameCount,
                                services::kFetchFrameStatus, services::kFetchSystemInfo,
                                services::kFetchSourceImage}));
}

bool Start(std::string& error) {
  Emulator& e = Machine();
  e.machine = emu::PluginMachine::Load(e.path, error, e.processor);
  if (e.machine == nullptr) return false;
  for (auto& [allocation, block] : e.blocks) Map(block);
  FillServiceTable();
  e.machine->SetCtrlHeld(e.ctrlHeld);
  for (const emu::CallFailure& failure : e.machine->TakeFailures())
    error += (error.empty() ? "" : "; ") + failure.callback + ": " + failure.what;
  for (const emu::Violation& violation : e.machine->TakeViolations())
    error += (error.empty() ? "" : "; ") + violation.ToString();
  return error.empty();
}

void Stop() {
  Emulator& e = Machine();
  e.machine.reset();
  for (auto& [allocation, block] : e.blocks) block.region = -1;
}

std::optional<std::string> Convert(const char* to, const char* from, const char* bytes,
                                   size_t size) {
  const iconv_t converter = iconv_open(to, from);
  if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string input(bytes, size);
  std::string output(size * 4 + 16, '\0');
  char* in = input.data();
  char* out = output.data();
  size_t inLeft = input.size();
  size_t outLeft = output.size();
  const size_t converted = iconv(converter, &in, &inLeft, &out, &outLeft);
  iconv_close(converter);
  if (converted == static_cast<size_t>(-1) || inLeft != 0) return std::nullopt;
  output.resize(output.size() - outLeft);
  return output;
}

}  // namespace

GuardedBytes::GuardedBytes(size_t size, uint8_t fill, const char* name) : size_(size) {
  // An unmapped page on either side, so that no neighbour's span lies next to the bytes.
  const size_t usable = PageUp(size);
  region_ = emu::AllocateLow(usable + 2 * kPage);
  if (region_ == nullptr) NoGuardedBytes(size);
  uint8_t* first = static_cast<uint8_t*>(region_) + kPage;
  std::memset(first, fill, usable);
  data_ = first + usable - size;
  if (size == 0) return;
  Block block{name, data_, size, {}, -1};
  Machine().blocks.emplace(region_, std::move(block));
  Grant({{0, size, Access::kReadWrite}});
}

void GuardedBytes::Release() {
  if (region_ == nullptr) return;
  Emulator& e = Machine();
  const auto found = e.blocks.find(region_);
  if (found != e.blocks.end()) {
    if (e.machine != nullptr && found->second.region >= 0)
      e.machine->RemoveRegion(found->second.region);
    e.blocks.erase(found);
  }
  emu::FreeLow(region_, PageUp(size_) + 2 * kPage);
  region_ = nullptr;
}

void GuardedBytes::Grant(const std::vector<Span>& spans) {
  Emulator& e = Machine();
  const auto found = e.blocks.find(region_);
  if (found == e.blocks.end()) return;
  Block& block = found->second;
  const uint32_t base = emu::GuestAddress(data_);
  block.spans.clear();
  for (const Span& span : spans) {
    const size_t end = std::min(span.end, size_);
    if (span.begin < end)
      block.spans.push_back({base + static_cast<uint32_t>(span.begin),
                             base + static_cast<uint32_t>(end), static_cast<uint8_t>(span.access)});
  }
  if (e.machine == nullptr) return;
  if (block.region >= 0)
    e.machine->SetSpans(block.region, block.spans);
  else
    Map(block);
}

void GuardedBytes::MakeReadOnly() {
  Emulator& e = Machine();
  const auto found = e.blocks.find(region_);
  if (found == e.blocks.end()) return;
  Block& block = found->second;
  for (emu::Span& span : block.spans) span.access = static_cast<uint8_t>(span.access & emu::kRead);
  if (e.machine != nullptr && block.region >= 0) e.machine->SetSpans(block.region, block.spans);
}

ReportCapture::ReportCapture() { Machine().capture = this; }

ReportCapture::~ReportCapture() { Machine().capture = nullptr; }

void PrepareProcess() {}

// The build names the DLL it cross-builds for the emulator.
const char* DefaultPluginPath() { return VELBRIN_QVF_PATH; }

bool ChooseProcessor(const std::string& name) {
  if (name == "plain") {
    Machine().processor = emu::Processor::kPlain;
  } else if (name == "fast-strings") {
    Machine().processor = emu::Processor::kFastStrings;
  } else {
    return false;
  }
  return true;
}

bool LoadModule(const std::string& path, std::string& error) {
  Machine().path = path;
  return Start(error);
}

bool ReloadModule() {
  Stop();
  std::string error;
  if (Start(error)) return true;
  Fail("the module did not load again: " + error);
  return false;
}

void UnloadModule() { Stop(); }

uint32_t ModuleBase() {
  const Emulator& e = Machine();
  return e.machine == nullptr ? 0 : e.machine->ImageBase();
}

uint32_t ExportByName(const char* name) { return Machine().machine->Export(name); }

// The loader's lookup by ordinal, from the export directory's address table.
uint32_t ExportByOrdinal(uint16_t ordinal) {
  const pe::Image image(ModuleBase());
  const pe::ExportDirectory exports = image.Exports();
  const uint32_t index = uint32_t{ordinal} - exports.base;
  if (exports.addresses == 0 || index >= exports.functions) return 0;
  const uint32_t rva = image.Word(exports.addresses + 4 * index);
  return rva == 0 ? 0 : ModuleBase() + rva;
}

// The emulator maps each page of the image with what its sections ask for.
bool IsExecutable(uint32_t address) {
  return (pe::Image(ModuleBase()).SectionCharacteristics(address) & pe::kSectionExecutable) != 0;
}

bool IsWritable(uint32_t address) {
  return (pe::Image(ModuleBase()).SectionCharacteristics(address) & pe::kSectionWritable) != 0;
}

uint32_t CallModule(const char* name, uint32_t address, std::initializer_list<uint32_t> args) {
  const uint32_t result = Machine().machine->Call(name, address, args);
  ReportWhatWentWrong();
  return result;
}

// Every call of the machine checks the stack and the callee-saved registers on return.
void CallCheckingConvention(const char* name, uint32_t address,
                            std::initializer_list<uint32_t> args) {
  CallModule(name, address, args);
}

const void* ServiceTable() { return Machine().services.data(); }

void SetCtrlHeld(bool held) {
  Emulator& e = Machine();
  e.ctrlHeld = held;
  if (e.machine != nullptr) e.machine->SetCtrlHeld(held);
}

std::optional<std::wstring> DecodeCodePage932(std::string_view bytes) {
  const std::optional<std::string> wide = Convert("WCHAR_T", "CP932", bytes.data(), bytes.size());
  if (!wide) return std::nullopt;
  std::wstring text(wide->size() / sizeof(wchar_t), L'\0');
  std::memcpy(text.data(), wide->data(), text.size() * sizeof(wchar_t));
  return text;
}

std::optional<std::string> EncodeCodePage932(std::wstring_view text) {
  return Convert("CP932", "WCHAR_T", reinterpret_cast<const char*>(text.data()),
                 text.size() * sizeof(wchar_t));
}

// A fault in the plug-in ends only its call, and is reported with it.
bool RunCase(void (*body)(), std::string& /*fault*/) {
  body();
  return true;
}

}  // namespace testhost
