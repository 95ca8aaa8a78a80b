// A 32-bit x86 DLL file laid out as the system loader would lay it out: its sections at their
// offsets from a base of the caller's choosing, its base relocations applied for that base,
// and its import and export directories read. Only what a module built by mingw-w64 without
// a C runtime holds is accepted: relocations of whole 32-bit words, imports by name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace emu {

struct PeSection {
  std::string name;
  uint32_t rva = 0;
  uint32_t size = 0;  // bytes in memory; the rest of its last page belongs to no section
  bool readable = false;
  bool writable = false;
  bool executable = false;
};

// One imported function and the word of the import address table that receives it.
struct PeImport {
  std::string dll;  // upper case, as the loader compares it
  std::string function;
  uint32_t slotRva = 0;
};

struct PeExport {
  std::string name;
  uint32_t rva = 0;
};

struct PeImage {
  uint32_t preferredBase = 0;
  uint32_t imageSize = 0;  // whole pages
  uint32_t headersSize = 0;
  uint32_t entryRva = 0;  // 0: no entry point
  std::vector<PeSection> sections;
  std::vector<PeImport> imports;
  std::vector<PeExport> exports;
};

// Reads the headers of `file`; false with `error` set when it is no 32-bit x86 DLL.
bool ReadPeHeaders(const std::vector<uint8_t>& file, PeImage& image, std::string& error);

// Copies headers and sections to `base` (image.imageSize zero-filled bytes), relocates them
// for the address `base` has in the emulated space and fills in the imports and exports.
bool LayOutPe(const std::vector<uint8_t>& file, uint8_t* base, uint32_t guestBase, PeImage& image,
              std::string& error);

}  // namespace emu
