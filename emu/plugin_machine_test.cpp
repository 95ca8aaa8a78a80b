// The emulator core against the real plug-in and against a few instructions of the tests' own:
// the module is mapped and relocated, imports outside the five fail the load, callbacks run
// with the editor's memory held to what was granted, and every way a call can go wrong is
// reported with where it happened.
#include "emu/plugin_machine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "emu/guest_records.h"

namespace emu {
namespace {

namespace table = guest::filter_table;

// Size of one page; every LowPages buffer in these tests is one page, and the tests' picture and
// code regions lie inside such a page.
constexpr uint32_t kPage = 4096;
constexpr uint32_t kEditOpened = 1125;

// Turns a plug-in address into a native pointer by a plain cast, which works because every address
// the plug-in sees is the same native address in the low 4 GiB.
template <typename T = uint8_t>
T* At(uint32_t address) {
  return reinterpret_cast<T*>(static_cast<uintptr_t>(address));
}

// Reads a 32-bit word of emulated memory through memcpy, so the address need not be aligned for
// uint32_t.
uint32_t Word(uint32_t address) {
  uint32_t value;
  std::memcpy(&value, At(address), 4);
  return value;
}

// Whole file as bytes; a file that cannot be opened gives an empty vector.
std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Drains both of the machine's lists, failures first, into one text, so an empty result means
// nothing went wrong; any later Take call sees only what happened afterwards.
std::string Describe(PluginMachine& machine) {
  std::string text;
  for (const CallFailure& failure : machine.TakeFailures())
    text += "\n  failure in " + failure.callback + ": " + failure.what;
  for (const Violation& violation : machine.TakeViolations()) text += "\n  " + violation.ToString();
  return text;
}

// Low pages for the tests, given back when they go.
class LowPages {
 public:
  // Holds whole zero-filled pages from AllocateLow; their native address is also the plug-in's,
  // given by address().
  explicit LowPages(size_t bytes)
      : bytes_(bytes), base_(static_cast<uint8_t*>(AllocateLow(bytes))) {}
  ~LowPages() { FreeLow(base_, bytes_); }
  LowPages(const LowPages&) = delete;
  LowPages& operator=(const LowPages&) = delete;
  uint8_t* data() const { return base_; }
  uint32_t address() const { return GuestAddress(base_); }

 private:
  size_t bytes_;
  uint8_t* base_;
};

// Uses EXPECT rather than ASSERT so that the load error is reported here, and returns null on
// failure; each caller must still ASSERT on the result.
std::unique_ptr<PluginMachine> LoadPlugin(const std::string& path = VELBRIN_QVF_PATH) {
  std::string error;
  auto machine = PluginMachine::Load(path, error);
  EXPECT_NE(machine, nullptr) << error;
  return machine;
}

TEST(PluginMachineLoad, MapsAndRelocatesTheModuleAwayFromItsPreferredBase) {
  const auto machine = LoadPlugin();
  ASSERT_NE(machine, nullptr);
  const uint32_t base = machine->ImageBase();
  // e_lfanew at 0x3C gives the PE header; 24 skips the 4-byte signature and the 20-byte COFF
  // header to reach the optional header, whose ImageBase field lies at offset 28 in PE32.
  const uint32_t peHeader = base + Word(base + 0x3C);
  EXPECT_NE(base, Word(peHeader + 24 + 28)) << "loaded at the preferred base: nothing relocated";

  const uint32_t filter = machine->Call("GetFilterTable", machine->Export("GetFilterTable"), {});
  EXPECT_EQ(Describe(*machine), "");
  // The filter table the callback returns must lie wholly inside the mapped image.
  ASSERT_GE(filter, base);
  ASSERT_LE(filter + table::kBytes, base + machine->ImageSize());
  EXPECT_EQ(Word(filter + table::kFlags), 0x44040000u);
  // The name's address is a relocated word: it must lead to the name in this image.
  const uint32_t name = Word(filter + table::kName);
  ASSERT_GE(name, base);
  ASSERT_LT(name, base + machine->ImageSize());
  EXPECT_STREQ(At<const char>(name), "\x8E\xE8\x93\xAEVelbrin\x89\xF0\x8F\x9C");
  // The entry point is run by Load but is not exported, so lookup by that name gives 0.
  EXPECT_EQ(machine->Export("DllMain"), 0u);
}

TEST(PluginMachineLoad, AnImportBeyondTheFiveFailsTheLoadNamingIt) {
  std::vector<uint8_t> file = ReadFile(VELBRIN_QVF_PATH);
  const std::string from = "lstrlenA";
  // The first occurrence of the name in the file is patched: index 7 is its final 'A', so the
  // import becomes lstrlenW, which is not among the five allowed.
  const auto at = std::search(file.begin(), file.end(), from.begin(), from.end());
  ASSERT_NE(at, file.end());
  at[7] = 'W';
  // mkstemp replaces the six X's and opens the file; the patched image is written there because
  // Load takes a path.
  char path[] = "/tmp/velbrin-emu-import-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  std::FILE* out = fdopen(fd, "wb");
  std::fwrite(file.data(), 1, file.size(), out);
  std::fclose(out);

  std::string error;
  EXPECT_EQ(PluginMachine::Load(path, error), nullptr);
  // The load error must name the import as DLL!function.
  EXPECT_NE(error.find("KERNEL32.DLL!lstrlenW"), std::string::npos) << error;
  std::remove(path);
}

// The real plug-in started up with a table of 64 frames, its filter record pointing at the
// five services, which answer from the fixture's fields.
class PluginCallbacks : public ::testing::Test {
 protected:
  // Runs in this order: fetch the plug-in's filter table, build the five services in a page of the
  // fixture's own, copy the table into record_ with its service pointer aimed at them, then run
  // Startup, which must return 1 with nothing reported.
  void SetUp() override {
    machine_ = LoadPlugin();
    ASSERT_NE(machine_, nullptr);
    const uint32_t plugin =
        machine_->Call("GetFilterTable", machine_->Export("GetFilterTable"), {});
    ASSERT_NE(plugin, 0u);

    auto& services = *reinterpret_cast<guest::HostServiceTable*>(services_.data());
    services.fetchCurrentFrame =
        machine_->AddFunction("FetchCurrentFrame", 1, [](auto) { return 0u; });
    // 64 frames, matching the maximum that FetchSystemInfo reports below.
    services.fetchFrameCount =
        machine_->AddFunction("FetchFrameCount", 1, [](auto) { return 64u; });
    services.fetchFrameStatus =
        machine_->AddFunction("FetchFrameStatus", 3, [](auto) { return 1u; });
    services.fetchSystemInfo =
        machine_->AddFunction("FetchSystemInfo", 2, [this](const uint32_t* a) {
          // Checks the plug-in's pointer before writing through it and returns 0 when those bytes
          // are not writable, so a bad pointer becomes a violation rather than a native write.
          if (!machine_->MayAccess(a[1], guest::kSystemInfoBytes, kWrite)) return 0u;
          std::memset(At(a[1]), 0, guest::kSystemInfoBytes);
          const uint32_t maxFrames = 64;
          std::memcpy(At(a[1] + guest::kSystemInfoMaxFrames), &maxFrames, 4);
          return 1u;
        });
    services.fetchSourceImage = machine_->AddFunction(
        "FetchSourceImage", 3,
        [this](const uint32_t* a) { return a[2] == 0 ? current_ : previous_; });
    // Only the words named by ServiceTableWords may be touched; the rest of the page is mapped but
    // reported if accessed.
    machine_->AddRegion("service table", services_.data(), sizeof services,
                        guest::ServiceTableWords(&services));

    // The plug-in's own table is copied rather than changed in place, so the host-services word
    // can be set in a record the test controls and grants word by word.
    std::memcpy(record_.data(), At(plugin), table::kBytes);
    const uint32_t servicesAddress = services_.address();
    std::memcpy(record_.data() + table::kHostServices, &servicesAddress, 4);
    machine_->AddRegion("filter record", record_.data(), table::kBytes,
                        guest::FilterRecordWords(record_.data()));
    // Callback addresses are read from the plug-in's original table, not from record_, so each
    // slot offset names a function of the relocated image.
    callback_ = [plugin](uint32_t offset) { return Word(plugin + offset); };

    ASSERT_EQ(Run("Startup", table::kStartup, {Record()}), 1u);
    ASSERT_EQ(Describe(*machine_), "");
  }

  uint32_t Record() const { return record_.address(); }
  uint32_t Run(const std::string& name, uint32_t slot, std::initializer_list<uint32_t> args) {
    return machine_->Call(name, callback_(slot), args);
  }

  std::unique_ptr<PluginMachine> machine_;
  // Each buffer is a full page so that AddRegion's page rule holds and nothing else shares its
  // pages.
  LowPages services_{kPage};
  LowPages record_{kPage};
  std::function<uint32_t(uint32_t)> callback_;
  uint32_t previous_ = 0;
  uint32_t current_ = 0;
};

// Frame 0 is woven: with the field order not swapped its even rows come from the previous
// picture and its odd rows from the current one. Three pixels a row, four pixels apart.
class RenderFrame : public PluginCallbacks {
 protected:
  static constexpr uint32_t kRows = 4;
  // Six bytes a pixel: 18 bytes of picture in a row, and rows start 24 bytes apart, leaving 6
  // bytes of padding.
  static constexpr uint32_t kRowBytes = 3 * 6;
  static constexpr uint32_t kStride = 4 * 6;
  // The last row has no padding: 3 × 24 + 18 = 90 bytes, ending at the last pixel byte.
  static constexpr uint32_t kPictureBytes = (kRows - 1) * kStride + kRowBytes;

  void SetUp() override {
    PluginCallbacks::SetUp();
    if (HasFatalFailure()) return;
    // Distinct values per byte and per picture (0x10–0x69 for previous, 0x80–0xD9 for current) let
    // a byte copied from the wrong row or picture show in the comparison.
    for (uint32_t i = 0; i < kPictureBytes; ++i) {
      previousPicture_.data()[i] = static_cast<uint8_t>(0x10 + i);
      currentPicture_.data()[i] = static_cast<uint8_t>(0x80 + i);
    }
    // 0xA5 marks bytes not yet written, so a write into padding is seen.
    std::memset(output_.data(), 0xA5, kPage);
    previous_ = previousPicture_.address();
    current_ = currentPicture_.address();

    auto& work = *reinterpret_cast<guest::ProcessingRecord*>(work_.data());
    // Every field not set below holds 0x5C bytes rather than zero.
    std::memset(&work, 0x5C, sizeof work);
    work.flags = 0;
    work.output = output_.address();
    work.width = 3;
    work.height = kRows;
    work.pitch = 4;
    work.frame = 0;
    work.edit = 0x5E000001;
    // The id is kept so that a test can withdraw single words of the record through SetSpans.
    workRegion_ = machine_->AddRegion("processing record", work_.data(), sizeof work,
                                      guest::ProcessingRecordWords(&work));
  }

  // Rows of a picture for reading, or of the output for writing.
  static std::vector<Span> Rows(const LowPages& pages, std::initializer_list<uint32_t> rows,
                                uint8_t access) {
    // Each row is granted as exactly its 18 picture bytes, never its padding; for example, row 2
    // gives [base + 48, base + 66).
    std::vector<Span> spans;
    for (const uint32_t row : rows)
      spans.push_back(
          {pages.address() + row * kStride, pages.address() + row * kStride + kRowBytes, access});
    return spans;
  }

  // Grants read access only to the listed rows of each source picture, and write access to all
  // four output rows.
  void Grant(std::initializer_list<uint32_t> previousRows,
             std::initializer_list<uint32_t> currentRows) {
    machine_->AddRegion("previous picture", previousPicture_.data(), kPictureBytes,
                        Rows(previousPicture_, previousRows, kRead));
    machine_->AddRegion("current picture", currentPicture_.data(), kPictureBytes,
                        Rows(currentPicture_, currentRows, kRead));
    machine_->AddRegion("output picture", output_.data(), kPictureBytes,
                        Rows(output_, {0, 1, 2, 3}, kWrite));
  }

  // RenderFrame takes the filter record and the processing record.
  uint32_t Render() { return Run("RenderFrame", table::kRender, {Record(), work_.address()}); }

  LowPages previousPicture_{kPage};
  LowPages currentPicture_{kPage};
  LowPages output_{kPage};
  LowPages work_{kPage};
  int workRegion_ = -1;
};

TEST_F(RenderFrame, WeavesTouchingOnlyTheRowsEachFieldTakes) {
  Grant({0, 2}, {1, 3});
  EXPECT_EQ(Render(), 1u);
  EXPECT_EQ(Describe(*machine_), "");
  for (uint32_t row = 0; row < kRows; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    const LowPages& source = row % 2 == 0 ? previousPicture_ : currentPicture_;
    EXPECT_EQ(std::memcmp(output_.data() + row * kStride, source.data() + row * kStride, kRowBytes),
              0);
    // Padding is checked only after rows 0 to 2; the last row's padding lies past the 90 bytes of
    // the region.
    for (uint32_t pad = kRowBytes; pad < kStride && row + 1 < kRows; ++pad)
      EXPECT_EQ(output_.data()[row * kStride + pad], 0xA5) << "padding byte " << pad;
  }
}

TEST_F(RenderFrame, AReadOfARowNotGrantedNamesCallbackAddressRegionAndInstruction) {
  // Row 3 of the current picture is withheld, although the weave needs it.
  Grant({0, 2}, {1});
  Render();
  const std::vector<Violation> violations = machine_->TakeViolations();
  // A read violation does not end the call: once the violations are taken, no failure must remain.
  EXPECT_EQ(Describe(*machine_), "");
  ASSERT_FALSE(violations.empty());
  const uint32_t row3 = currentPicture_.address() + 3 * kStride;
  for (const Violation& v : violations) {
    SCOPED_TRACE(v.ToString());
    EXPECT_EQ(v.callback, "RenderFrame");
    EXPECT_EQ(v.region, "current picture");
    EXPECT_FALSE(v.write);
    // Every reported access must fall inside the 18 bytes of row 3.
    EXPECT_GE(v.address, row3);
    EXPECT_LE(v.address + v.size, row3 + kRowBytes);
    // In the module's code, past its headers.
    EXPECT_GE(v.instruction, 0x1000u);
    EXPECT_LT(v.instruction, machine_->ImageSize());
  }
}

TEST_F(RenderFrame, AWordOfTheRecordNotGrantedIsReported) {
  Grant({0, 2}, {1, 3});
  const uint32_t work = work_.address();
  std::vector<Span> words =
      guest::ProcessingRecordWords(reinterpret_cast<guest::ProcessingRecord*>(work_.data()));
  // Offset 28 in the processing record is granted no longer, so reading the frame number must give
  // exactly one 4-byte violation there.
  std::erase_if(words, [&](const Span& s) { return s.begin == work + 28; });  // the frame number
  machine_->SetSpans(workRegion_, words);
  Render();
  const std::vector<Violation> violations = machine_->TakeViolations();
  ASSERT_EQ(violations.size(), 1u) << Describe(*machine_);
  EXPECT_EQ(violations[0].address, work + 28);
  EXPECT_EQ(violations[0].size, 4u);
  EXPECT_EQ(violations[0].region, "processing record");
}

TEST_F(PluginCallbacks, TheTitleGainsThePhaseThroughTheSystemFunctions) {
  // The message callback takes six arguments, with the record last, and must return 0.
  ASSERT_EQ(Run("HandleMessage", table::kWindowProc, {0, kEditOpened, 0, 0, 1, Record()}), 0u);
  ASSERT_EQ(Run("RestoreProjectData", table::kRestoreProjectData, {Record(), 1, 0, 0}), 1u);
  LowPages title(kPage);
  std::strcpy(reinterpret_cast<char*>(title.data()), "abc");
  // Only 13 bytes of the page are mapped and granted read-write, so the appended text and its NUL
  // must fit in them.
  machine_->AddRegion("title", title.data(), 13,
                      {{title.address(), title.address() + 13, kReadWrite}});
  EXPECT_EQ(Run("AppendTitleStatus", table::kAppendTitleStatus, {Record(), 1, 7, title.address()}),
            1u);
  EXPECT_EQ(Describe(*machine_), "");
  EXPECT_STREQ(reinterpret_cast<const char*>(title.data()), "abc \x8E\xFC\x8A\xFA:2");
}

TEST_F(PluginCallbacks, ASystemFunctionReadingPastTheTitleCountsAgainstTheCallback) {
  ASSERT_EQ(Run("RestoreProjectData", table::kRestoreProjectData, {Record(), 1, 0, 0}), 1u);
  LowPages title(kPage);
  std::strcpy(reinterpret_cast<char*>(title.data()), "abc");
  // Its terminating NUL is not the plug-in's to read.
  machine_->AddRegion("title", title.data(), 16,
                      {{title.address(), title.address() + 3, kReadWrite}});
  // The 3-byte grant covers "abc" but not its NUL, so the length count of the title reads one byte
  // past the grant.
  Run("AppendTitleStatus", table::kAppendTitleStatus, {Record(), 1, 7, title.address()});
  const std::vector<Violation> violations = machine_->TakeViolations();
  ASSERT_FALSE(violations.empty());
  EXPECT_EQ(violations[0].callback, "AppendTitleStatus");
  EXPECT_EQ(violations[0].address, title.address() + 3);
  EXPECT_FALSE(violations[0].write);
  EXPECT_EQ(violations[0].region, "title");
  // The access made by a native function is charged to the running callback, with the instruction
  // set to the plug-in's call site.
  EXPECT_LT(violations[0].instruction, machine_->ImageSize()) << "the call site of lstrlenA";
}

// Leaf 7 of cpuid as each processor answers it: fast string moves announced on the one chosen
// for them and on no other, and nothing else of the answer changed.
TEST(PluginMachineProcessor, AnnouncesFastStringMovesOnlyWhenChosen) {
  // push ebx; mov eax, 7; xor ecx, ecx; cpuid; mov eax, ebx; pop ebx; ret
  const uint8_t code[] = {0x53, 0xB8, 7, 0, 0, 0, 0x31, 0xC9, 0x0F, 0xA2, 0x89, 0xD8, 0x5B, 0xC3};
  constexpr uint32_t kErms = 1u << 9;
  uint32_t leaf7[2] = {};
  // The processor is fixed at load, so the module is loaded once for each.
  for (const Processor processor : {Processor::kPlain, Processor::kFastStrings}) {
    std::string error;
    const auto machine = PluginMachine::Load(VELBRIN_QVF_PATH, error, processor);
    ASSERT_NE(machine, nullptr) << error;
    LowPages page(kPage);
    std::memcpy(page.data(), code, sizeof code);
    // kRead | kExecute is an int, so it is cast back to the span's byte.
    machine->AddRegion(
        "snippet", page.data(), kPage,
        {{page.address(), page.address() + kPage, static_cast<uint8_t>(kRead | kExecute)}});
    // The bool indexes the array: 0 holds the plain answer, 1 the fast-strings one; ebx is saved
    // and restored by the code so the callee-saved canary survives.
    leaf7[processor == Processor::kFastStrings] = machine->Call("cpuid", page.address(), {});
    EXPECT_EQ(Describe(*machine), "");
  }
  EXPECT_EQ(leaf7[0] & kErms, 0u);
  // The two answers may differ only in the ERMS bit.
  EXPECT_EQ(leaf7[1], leaf7[0] | kErms);
}

// A few instructions of the test's own, called as a callback with two arguments.
struct Snippet {
  // Used both as the callback name given to Call and as the test's name, so it must be a valid
  // identifier.
  const char* name;
  std::vector<uint8_t> code;
  const char* failure;  // part of the failure expected, or null for a clean call
};

class CallChecks : public ::testing::TestWithParam<Snippet> {};

TEST_P(CallChecks, AreReportedAsFailuresOfTheCall) {
  const auto machine = LoadPlugin();
  ASSERT_NE(machine, nullptr);
  LowPages code(kPage);
  const Snippet& snippet = GetParam();
  std::memcpy(code.data(), snippet.code.data(), snippet.code.size());
  machine->AddRegion(
      "snippet", code.data(), kPage,
      {{code.address(), code.address() + kPage, static_cast<uint8_t>(kRead | kExecute)}});
  // Two arguments, 1 and 2, are pushed; the unbalanced_stack case returns through the first of
  // them.
  const uint32_t result = machine->Call(snippet.name, code.address(), {1, 2});
  const std::vector<CallFailure> failures = machine->TakeFailures();
  if (snippet.failure == nullptr) {
    EXPECT_EQ(result, 42u);
    // The streamed message is evaluated only when the expectation fails, and then failures[0]
    // exists.
    EXPECT_TRUE(failures.empty()) << failures[0].what;
    EXPECT_TRUE(machine->TakeViolations().empty());
    return;
  }
  // A failed call reports eax as 0 whatever the code left there.
  EXPECT_EQ(result, 0u);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].callback, snippet.name);
  EXPECT_NE(failures[0].what.find(snippet.failure), std::string::npos) << failures[0].what;
}

// Cases: xor zeroes ebx or ebp; ret 8 pops the two 4-byte arguments itself; std sets the direction
// flag; A1 reads the word at address 0; add esp, 4 drops the return address, so ret jumps to 1; CC
// is int3 (exception 3); 0F 0B is ud2.
INSTANTIATE_TEST_SUITE_P(
    Snippets, CallChecks,
    ::testing::Values(
        Snippet{"clean", {0xB8, 42, 0, 0, 0, 0xC3}, nullptr},  // mov eax, 42; ret
        // prefetcht1 [0]; mov eax, 42; ret: a prefetch touches no memory, even none at all
        Snippet{"prefetch", {0x0F, 0x18, 0x15, 0, 0, 0, 0, 0xB8, 42, 0, 0, 0, 0xC3}, nullptr},
        Snippet{"clobbers_ebx", {0x31, 0xDB, 0xC3}, "callee-saved ebx clobbered"},
        Snippet{"clobbers_ebp", {0x31, 0xED, 0xC3}, "callee-saved ebp clobbered"},
        Snippet{"stdcall",
                {0xC2, 8, 0},
                "callee removed 8 bytes of arguments: not the C calling convention"},
        Snippet{"leaves_direction_flag", {0xFD, 0xC3}, "direction flag left set"},
        Snippet{"reads_null", {0xA1, 0, 0, 0, 0, 0xC3}, "read of 4 bytes at unmapped 0x00000000"},
        // add esp, 4; ret: returns through its first argument
        Snippet{"unbalanced_stack", {0x83, 0xC4, 4, 0xC3}, "jumped to 0x00000001"},
        Snippet{"breakpoint", {0xCC}, "processor exception 3"},
        Snippet{"undefined_instruction", {0x0F, 0x0B}, "UC_ERR_INSN_INVALID"}),
    [](const ::testing::TestParamInfo<Snippet>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace emu
