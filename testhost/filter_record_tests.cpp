// The module and the record GetFilterTable hands out, read the way the editor reads them.
#include <windows.h>

#include <cctype>
#include <cstring>
#include <set>
#include <string>

#include "harness.h"
#include "host_layout.h"
#include "plugin.h"
#include "test_cases.h"

namespace testhost {
namespace {

const IMAGE_NT_HEADERS32& Headers() {
  const auto* base = reinterpret_cast<const uint8_t*>(plugin.module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  return *reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
}

const uint8_t* ImageAt(uint32_t rva) {
  return reinterpret_cast<const uint8_t*>(plugin.module) + rva;
}

uint32_t ImageBase() { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(plugin.module)); }

bool InImage(uint32_t address) {
  return address >= ImageBase() && address - ImageBase() < Headers().OptionalHeader.SizeOfImage;
}

DWORD Protection(uint32_t address) {
  MEMORY_BASIC_INFORMATION info = {};
  VirtualQuery(reinterpret_cast<const void*>(static_cast<uintptr_t>(address)), &info, sizeof info);
  return info.Protect & 0xFF;
}

bool Executable(uint32_t address) {
  const DWORD p = Protection(address);
  return p == PAGE_EXECUTE || p == PAGE_EXECUTE_READ || p == PAGE_EXECUTE_READWRITE ||
         p == PAGE_EXECUTE_WRITECOPY;
}

bool Writable(uint32_t address) {
  const DWORD p = Protection(address);
  return p == PAGE_READWRITE || p == PAGE_WRITECOPY || p == PAGE_EXECUTE_READWRITE ||
         p == PAGE_EXECUTE_WRITECOPY;
}

const char* StringAt(uint32_t address) {
  return reinterpret_cast<const char*>(static_cast<uintptr_t>(address));
}

// The bytes at `address` decoded from code page 932 must give exactly `expected`.
void CheckText(uint32_t address, const std::wstring& expected, size_t expectedBytes,
               const std::string& what) {
  if (!Check(InImage(address), what + " does not lie in the module")) return;
  const char* text = StringAt(address);
  const int bytes = lstrlenA(text);
  CheckEq(bytes, static_cast<int64_t>(expectedBytes), what + ": bytes before the NUL");
  wchar_t decoded[128] = {};
  const int chars = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, text, bytes, decoded, 127);
  Check(chars > 0 && std::wstring(decoded, static_cast<size_t>(chars)) == expected,
        what + " does not decode from code page 932 to the expected text");
  // And the other way round: the expected text in code page 932 is exactly these bytes.
  char encoded[256] = {};
  const int encodedBytes =
      WideCharToMultiByte(932, 0, expected.c_str(), static_cast<int>(expected.size()), encoded,
                          sizeof encoded, nullptr, nullptr);
  Check(encodedBytes == bytes && std::memcmp(encoded, text, static_cast<size_t>(bytes)) == 0,
        what + " differs from the code page 932 bytes of the expected text");
}

void ExportsOnlyGetFilterTable() {
  FARPROC byName = GetProcAddress(plugin.module, "GetFilterTable");
  FARPROC byOrdinal = GetProcAddress(plugin.module, MAKEINTRESOURCEA(1));
  Check(byName != nullptr, "no export named GetFilterTable");
  Check(byName == byOrdinal, "ordinal 1 is not GetFilterTable");
  const IMAGE_DATA_DIRECTORY& dir =
      Headers().OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  if (!Check(dir.VirtualAddress != 0, "no export directory")) return;
  const auto& exports =
      *reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(ImageAt(dir.VirtualAddress));
  CheckEq(exports.NumberOfFunctions, 1, "exported functions");
  CheckEq(exports.NumberOfNames, 1, "exported names");
  CheckEq(exports.Base, 1, "first ordinal");
  Check(std::strcmp(reinterpret_cast<const char*>(ImageAt(exports.Name)), "Velbrin.qvf") == 0,
        std::string("export directory names the module ") +
            reinterpret_cast<const char*>(ImageAt(exports.Name)));
}

// No resources, and nothing loaded at run time from the compiler's own libraries.
void CarriesNoResourcesOrToolchainImports() {
  const auto& dirs = Headers().OptionalHeader.DataDirectory;
  CheckEq(dirs[IMAGE_DIRECTORY_ENTRY_RESOURCE].Size, 0, "resource directory size");
  const IMAGE_DATA_DIRECTORY& imports = dirs[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (imports.VirtualAddress == 0) return;
  for (auto* entry =
           reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(ImageAt(imports.VirtualAddress));
       entry->Name != 0; ++entry) {
    std::string name = reinterpret_cast<const char*>(ImageAt(entry->Name));
    for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    const bool toolchain = name.find("libgcc") != std::string::npos ||
                           name.find("libstdc++") != std::string::npos ||
                           name.find("libwinpthread") != std::string::npos;
    Check(!toolchain, "the module imports " + name);
  }
}

void SameRecordOnEveryCall() {
  auto get = reinterpret_cast<GetFilterTableFn>(
      reinterpret_cast<void*>(GetProcAddress(plugin.module, "GetFilterTable")));
  const void* first = get();
  const void* second = get();
  Check(first == second, "GetFilterTable returned two addresses");
  Check(first == plugin.record, "GetFilterTable returned another address than at load");
  const auto address = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(first));
  Check(InImage(address) && InImage(address + filter_table::kBytes - 1),
        "the record does not lie in the module");
  Check(Writable(address), "the record is not in writable memory");
}

void RecordWordsAsPublished() {
  using namespace filter_table;
  const std::set<uint32_t> callbacks(std::begin(kCallbackSlots), std::end(kCallbackSlots));
  const std::set<uint32_t> addresses = {kName, kInformation, kCheckLabels, kCheckDefaults};
  std::set<uint32_t> callbackTargets;
  for (uint32_t offset = 0; offset < kBytes; offset += 4) {
    const uint32_t word = WordAt(plugin.record, offset);
    const std::string what = "word at byte " + std::to_string(offset) + " (" + Hex(word) + ")";
    if (callbacks.count(offset) != 0) {
      Check(InImage(word) && Executable(word), what + ": callback not in the module's code");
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
  CheckEq(static_cast<int64_t>(callbackTargets.size()), 8, "distinct callback addresses");
}

// Each array is one element of its own, outside the record.
void CheckItemArrays() {
  using namespace filter_table;
  const uint32_t record = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(plugin.record));
  for (uint32_t slot : kArraySlots) {
    const uint32_t array = WordAt(plugin.record, slot);
    Check(InImage(array) && InImage(array + 3),
          "array at byte " + std::to_string(slot) + " not in the module");
    Check(array + 4 <= record || array >= record + kBytes,
          "array at byte " + std::to_string(slot) + " overlaps the record");
  }
  const uint32_t defaults = WordAt(plugin.record, kCheckDefaults);
  CheckEq(static_cast<int32_t>(WordAt(StringAt(defaults), 0)), kCheckDefaultValue,
          "check item default");
}

void TextsInCodePage932() {
  using namespace filter_table;
  CheckText(WordAt(plugin.record, kName), L"手動Velbrin解除", 15, "filter name");
  CheckText(WordAt(plugin.record, kInformation),
            L"手動Velbrinインターレース解除 version 0.03 by Tobrel", 52, "information text");
  const uint32_t labels = WordAt(plugin.record, kCheckLabels);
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

std::span<const TestCase> FilterRecordCases() { return kCases; }

}  // namespace testhost
