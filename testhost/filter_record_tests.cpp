// The module and the record GetFilterTable hands out, read the way the editor reads them.
#include <cctype>
#include <cstring>
#include <iterator>
#include <set>
#include <string>

#include "backend.h"
#include "harness.h"
#include "host_layout.h"
#include "pe_image.h"
#include "plugin.h"
#include "test_cases.h"

namespace testhost {
namespace {

// A fresh view of the loaded module's headers at plugin.base.
pe::Image Module() { return pe::Image(plugin.base); }

bool InImage(uint32_t address) { return Module().Contains(address); }

// The plug-in's 32-bit address taken directly as a host pointer to a NUL-terminated string.
const char* StringAt(uint32_t address) {
  return reinterpret_cast<const char*>(static_cast<uintptr_t>(address));
}

// The bytes at `address` decoded from code page 932 must give exactly `expected`.
void CheckText(uint32_t address, const std::wstring& expected, size_t expectedBytes,
               const std::string& what) {
  // Returns early so a string outside the image is never read.
  if (!Check(InImage(address), what + " does not lie in the module")) return;
  // The copy stops at the first NUL, so expectedBytes counts the bytes before it, e.g. 15 for the
  // filter name.
  const std::string text = StringAt(address);
  CheckEq(static_cast<int64_t>(text.size()), static_cast<int64_t>(expectedBytes),
          what + ": bytes before the NUL");
  Check(DecodeCodePage932(text) == expected,
        what + " does not decode from code page 932 to the expected text");
  // And the other way round: the expected text in code page 932 is exactly these bytes.
  Check(EncodeCodePage932(expected) == text,
        what + " differs from the code page 932 bytes of the expected text");
}

void ExportsOnlyGetFilterTable() {
  const uint32_t byName = ExportByName("GetFilterTable");
  Check(byName != 0, "no export named GetFilterTable");
  // The lookup by name and the lookup of ordinal 1 must give the same nonzero address.
  Check(byName == ExportByOrdinal(1), "ordinal 1 is not GetFilterTable");
  // Without an export directory its fields would be meaningless, so the case stops here.
  if (!Check(Module().DataDirectory(pe::kExportDirectory).rva != 0, "no export directory")) return;
  const pe::ExportDirectory exports = Module().Exports();
  CheckEq(exports.functions, 1, "exported functions");
  CheckEq(exports.names, 1, "exported names");
  CheckEq(exports.base, 1, "first ordinal");
  // The export directory's own field that names the module.
  const char* name = reinterpret_cast<const char*>(Module().At(exports.name));
  Check(std::strcmp(name, "Velbrin.qvf") == 0,
        std::string("export directory names the module ") + name);
}

// No resources, and nothing loaded at run time from the compiler's own libraries.
void CarriesNoResourcesOrToolchainImports() {
  CheckEq(Module().DataDirectory(pe::kResourceDirectory).size, 0, "resource directory size");
  for (const char* imported : Module().ImportedModules()) {
    std::string name = imported;
    // Lowercased so import names in any case match.
    for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    // Substring matches also catch names with suffixes after these stems.
    const bool toolchain = name.find("libgcc") != std::string::npos ||
                           name.find("libstdc++") != std::string::npos ||
                           name.find("libwinpthread") != std::string::npos;
    Check(!toolchain, "the module imports " + name);
  }
}

void SameRecordOnEveryCall() {
  const uint32_t get = ExportByName("GetFilterTable");
  const uint32_t first = CallModule("GetFilterTable", get, {});
  const uint32_t second = CallModule("GetFilterTable", get, {});
  Check(first == second, "GetFilterTable returned two addresses");
  // Two calls and the address kept at load must agree: the record is one fixed block.
  Check(first == Address(plugin.record), "GetFilterTable returned another address than at load");
  // Both the first and the last byte of the record must lie in the image.
  Check(InImage(first) && InImage(first + filter_table::kBytes - 1),
        "the record does not lie in the module");
  Check(IsWritable(first), "the record is not in writable memory");
}

void RecordWordsAsPublished() {
  using namespace filter_table;
  const std::set<uint32_t> callbacks(std::begin(kCallbackSlots), std::end(kCallbackSlots));
  const std::set<uint32_t> addresses = {kName, kInformation, kCheckLabels, kCheckDefaults};
  std::set<uint32_t> callbackTargets;
  // Every 4-byte word falls into exactly one branch by its offset; a word that is no callback,
  // address, flag or count must be 0.
  for (uint32_t offset = 0; offset < kBytes; offset += 4) {
    const uint32_t word = WordAt(plugin.record, offset);
    const std::string what = "word at byte " + std::to_string(offset) + " (" + Hex(word) + ")";
    if (callbacks.count(offset) != 0) {
      Check(InImage(word) && IsExecutable(word), what + ": callback not in the module's code");
      callbackTargets.insert(word);
    } else if (addresses.count(offset) != 0) {
      Check(InImage(word), what + ": address not in the module");
    } else if (offset == kFlags) {
      Check(word == kFlagValue, what + ": flag word, want " + Hex(kFlagValue));
    } else if (offset == kCheckCount) {
      Check(word == 1, what + ": check item count, want 1");
    } else {
      Check(word == 0, what + ": want 0");
    }
  }
  // Two slots sharing one function pass the per-word check but shrink this set, so they fail here.
  CheckEq(static_cast<int64_t>(callbackTargets.size()), 8, "distinct callback addresses");
}

// Each array is one element of its own, outside the record.
void CheckItemArrays() {
  using namespace filter_table;
  const uint32_t record = Address(plugin.record);
  for (uint32_t slot : kArraySlots) {
    const uint32_t array = WordAt(plugin.record, slot);
    // The 4-byte element must lie in the module and either end at or before the record's start or
    // begin at or after its end.
    Check(InImage(array) && InImage(array + 3),
          "array at byte " + std::to_string(slot) + " not in the module");
    Check(array + 4 <= record || array >= record + kBytes,
          "array at byte " + std::to_string(slot) + " overlaps the record");
  }
  const uint32_t defaults = WordAt(plugin.record, kCheckDefaults);
  // The first element of the defaults array, read as signed.
  CheckEq(static_cast<int32_t>(WordAt(StringAt(defaults), 0)), kCheckDefaultValue,
          "check item default");
}

void TextsInCodePage932() {
  using namespace filter_table;
  // The expected counts are code page 932 bytes before the NUL, not characters.
  CheckText(WordAt(plugin.record, kName), L"手動Velbrin解除", 15, "filter name");
  CheckText(WordAt(plugin.record, kInformation),
            L"手動Velbrinインターレース解除 version 0.03 by Tobrel", 52, "information text");
  const uint32_t labels = WordAt(plugin.record, kCheckLabels);
  // The label array is followed only when it lies in the image; otherwise the other cases report
  // it.
  if (InImage(labels))
    CheckText(WordAt(StringAt(labels), 0), L"すべてのフレームを初期値にする", 30, "button label");
}

const TestCase kCases[] = {
    {"module exports only GetFilterTable, by name and at ordinal 1", ExportsOnlyGetFilterTable},
    {"module carries no resources and no toolchain DLL imports",
     CarriesNoResourcesOrToolchainImports},
    {"GetFilterTable returns one writable record in the module", SameRecordOnEveryCall},
    {"filter record words as published", RecordWordsAsPublished},
    {"check item arrays hold one element each", CheckItemArrays},
    {"filter texts in code page 932", TextsInCodePage932},
};

}  // namespace

// A span over the static array, valid for the whole run.
std::span<const TestCase> FilterRecordCases() { return kCases; }

}  // namespace testhost
