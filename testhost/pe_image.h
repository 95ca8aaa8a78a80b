// The plug-in's module read through its headers where the loader mapped it, without the
// Windows headers, so that both back-ends read it the same way. Offsets are those of PE32.
#pragma once

#include <cstdint>
#include <vector>

namespace testhost::pe {

// Entries of the data directory.
constexpr uint32_t kExportDirectory = 0;
constexpr uint32_t kImportDirectory = 1;
constexpr uint32_t kResourceDirectory = 2;

struct Directory {
  uint32_t rva = 0;
  uint32_t size = 0;
};

struct ExportDirectory {
  uint32_t name = 0;       // rva of the module name
  uint32_t base = 0;       // the first ordinal
  uint32_t functions = 0;  // entries of the address table
  uint32_t names = 0;
  uint32_t addresses = 0;  // rva of the address table
};

struct Section {
  uint32_t rva = 0;
  uint32_t size = 0;
  uint32_t characteristics = 0;
};

constexpr uint32_t kSectionExecutable = 0x20000000;
constexpr uint32_t kSectionWritable = 0x80000000;

class Image {
 public:
  explicit Image(uint32_t base) : base_(base) {}

  uint32_t base() const { return base_; }
  const uint8_t* At(uint32_t rva) const;
  uint32_t Word(uint32_t rva) const;
  uint32_t SizeOfImage() const;
  Directory DataDirectory(uint32_t index) const;
  ExportDirectory Exports() const;
  // Names of the modules imported from, in the order of the import directory.
  std::vector<const char*> ImportedModules() const;
  std::vector<Section> Sections() const;
  // The characteristics of the section holding `address`; 0 outside every section.
  uint32_t SectionCharacteristics(uint32_t address) const;
  bool Contains(uint32_t address) const { return address - base_ < SizeOfImage(); }

 private:
  uint32_t Headers() const { return Word(0x3C); }  // e_lfanew

  uint32_t base_;
};

}  // namespace testhost::pe
