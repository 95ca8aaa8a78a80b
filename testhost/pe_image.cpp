/*
 * Reads a PE32 module in place at its load address. Each query turns a relative address into a
 * pointer from the base and copies words out with memcpy, starting from the NT headers whose
 * offset sits at 0x3C. Exports and ImportedModules reach their tables through the data directory.
 */
#include "pe_image.h"

#include <cstring>

namespace testhost::pe {
namespace {

// Inside the NT headers: the signature, the 20-byte file header, then the optional header.
constexpr uint32_t kSectionCount = 6;
constexpr uint32_t kOptionalHeaderSize = 20;
constexpr uint32_t kOptionalHeader = 24;
constexpr uint32_t kSizeOfImage = kOptionalHeader + 56;
constexpr uint32_t kDataDirectories = kOptionalHeader + 96;
constexpr uint32_t kSectionHeaderBytes = 40;
constexpr uint32_t kImportDescriptorBytes = 20;

uint16_t Half(const uint8_t* at) {
  uint16_t half;
  std::memcpy(&half, at, sizeof half);
  return half;
}

}  // namespace

const uint8_t* Image::At(uint32_t rva) const {
  // The base and rva add in 32 bits before widening, matching a module mapped in a 32-bit address
  // space.
  return reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(base_ + rva));
}

uint32_t Image::Word(uint32_t rva) const {
  uint32_t word;
  std::memcpy(&word, At(rva), sizeof word);
  return word;
}

uint32_t Image::SizeOfImage() const { return Word(Headers() + kSizeOfImage); }

Directory Image::DataDirectory(uint32_t index) const {
  const uint32_t entry = Headers() + kDataDirectories + index * 8;
  return {Word(entry), Word(entry + 4)};
}

ExportDirectory Image::Exports() const {
  const uint32_t at = DataDirectory(kExportDirectory).rva;
  // An empty export entry in the data directory gives all-zero fields.
  if (at == 0) return {};
  return {Word(at + 12), Word(at + 16), Word(at + 20), Word(at + 24), Word(at + 28)};
}

std::vector<const char*> Image::ImportedModules() const {
  std::vector<const char*> names;
  const uint32_t at = DataDirectory(kImportDirectory).rva;
  if (at == 0) return names;
  // The import descriptor list ends at the first entry whose name rva is 0.
  for (uint32_t entry = at; Word(entry + 12) != 0; entry += kImportDescriptorBytes)
    names.push_back(reinterpret_cast<const char*>(At(Word(entry + 12))));
  return names;
}

std::vector<Section> Image::Sections() const {
  const uint32_t headers = Headers();
  const uint32_t count = Half(At(headers + kSectionCount));
  // Section headers begin right after the optional header, whose size comes from the file header
  // rather than a fixed offset.
  const uint32_t first = headers + kOptionalHeader + Half(At(headers + kOptionalHeaderSize));
  std::vector<Section> sections;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t header = first + i * kSectionHeaderBytes;
    sections.push_back({Word(header + 12), Word(header + 8), Word(header + 36)});
  }
  return sections;
}

uint32_t Image::SectionCharacteristics(uint32_t address) const {
  const uint32_t rva = address - base_;
  for (const Section& section : Sections())
    if (rva - section.rva < section.size) return section.characteristics;
  return 0;
}

}  // namespace testhost::pe
