/*
 * Checks and loads a 32-bit PE DLL into memory laid out as it runs. ReadPeHeaders reads the entry
 * point, preferred base, page-rounded size and sorted sections. LayOutPe then needs that PeImage:
 * it copies headers and sections to `base`, applies base relocations for the gap between
 * `guestBase` and the preferred base, and lists imports and exports from the laid-out copy. Every
 * field is read through Bytes, so out-of-range reads give 0 or empty text, which the checks turn
 * into an error string and a false result.
 */
#include "emu/pe_image.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace emu {
namespace {

constexpr uint32_t kPage = 4096;
constexpr uint16_t kMachineI386 = 0x14C;
constexpr uint16_t kMagicPe32 = 0x10B;
constexpr uint16_t kFileIsDll = 0x2000;
constexpr uint32_t kSectionExecute = 0x20000000;
constexpr uint32_t kSectionRead = 0x40000000;
constexpr uint32_t kSectionWrite = 0x80000000;
constexpr uint32_t kDirectoryExport = 0;
constexpr uint32_t kDirectoryImport = 1;
constexpr uint32_t kDirectoryRelocation = 5;
constexpr uint16_t kRelocationPadding = 0;  // IMAGE_REL_BASED_ABSOLUTE
constexpr uint16_t kRelocationWord = 3;     // IMAGE_REL_BASED_HIGHLOW

// Little-endian fields of a byte range whose every read is bounds-checked: a truncated or
// hostile file gives an error, never a read outside it.
class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  // Checking offset first lets the subtraction never wrap: with size 100, offset 98 and count 4 it
  // compares 4 with 2 and fails.
  bool Has(uint64_t offset, uint64_t count) const {
    return offset <= size_ && count <= size_ - offset;
  }
  // An out-of-range field reads as 0, which the callers' comparisons then reject; an empty file
  // fails the very first check.
  uint32_t U32(uint64_t offset) const { return Has(offset, 4) ? Read<uint32_t>(offset) : 0; }
  uint16_t U16(uint64_t offset) const { return Has(offset, 2) ? Read<uint16_t>(offset) : 0; }
  // NUL-terminated text at `offset`, or "" when it runs off the end.
  std::string Text(uint64_t offset) const {
    if (!Has(offset, 1)) return {};
    const auto* begin = reinterpret_cast<const char*>(data_ + offset);
    const void* end = std::memchr(begin, 0, size_ - offset);
    return end == nullptr ? std::string() : std::string(begin, static_cast<const char*>(end));
  }

 private:
  template <typename T>
  T Read(uint64_t offset) const {
    T value;
    std::memcpy(&value, data_ + offset, sizeof value);
    return value;
  }
  const uint8_t* data_;
  size_t size_;
};

bool Fail(std::string& error, std::string what) {
  error = std::move(what);
  return false;
}

struct Layout {
  uint32_t peOffset = 0;
  uint32_t sectionTable = 0;
  uint16_t sectionCount = 0;
  uint32_t directoryTable = 0;
  uint32_t directoryCount = 0;
};

// Follows the headers from the offset stored at 0x3C: first the signature, then the COFF header 4
// bytes after it, then the optional header 20 bytes further. The section table starts where the
// optional header's declared size ends and must fit in the file whole, at 40 bytes a section.
bool ReadLayout(const Bytes& file, Layout& layout, std::string& error) {
  if (file.U16(0) != 0x5A4D) return Fail(error, "no MZ header");
  layout.peOffset = file.U32(0x3C);
  if (file.U32(layout.peOffset) != 0x00004550) return Fail(error, "no PE signature");
  const uint32_t coff = layout.peOffset + 4;
  if (file.U16(coff) != kMachineI386) return Fail(error, "not an i386 image");
  if ((file.U16(coff + 18) & kFileIsDll) == 0) return Fail(error, "not a DLL");
  layout.sectionCount = file.U16(coff + 2);
  const uint32_t optional = coff + 20;
  const uint16_t optionalSize = file.U16(coff + 16);
  if (file.U16(optional) != kMagicPe32) return Fail(error, "not a PE32 image");
  layout.directoryCount = file.U32(optional + 92);
  layout.directoryTable = optional + 96;
  layout.sectionTable = optional + optionalSize;
  if (!file.Has(layout.sectionTable, uint64_t{40} * layout.sectionCount))
    return Fail(error, "section table past the end of the file");
  return true;
}

struct Directory {
  uint32_t rva = 0;
  uint32_t size = 0;
};

// Each entry is 8 bytes, an RVA then a size. An index past the declared count gives an empty
// directory, which the readers below treat as absent.
Directory DirectoryAt(const Bytes& file, const Layout& layout, uint32_t index) {
  if (index >= layout.directoryCount) return {};
  return {file.U32(layout.directoryTable + 8 * index),
          file.U32(layout.directoryTable + 8 * index + 4)};
}

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

std::string Hex(uint32_t value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text = "0x";
  for (int shift = 28; shift >= 0; shift -= 4) text += kDigits[(value >> shift) & 15];
  return text;
}

// Walks relocation blocks in the laid-out image. Each block has a page RVA, then its byte size
// including that 8-byte head, then 16-bit entries whose top 4 bits give the type and whose low 12
// bits give the offset. Entry 0x3010 in the block for page 0x2000 adds delta to the word at
// 0x2010.
bool Relocate(const Bytes& image, uint8_t* base, const PeImage& pe, Directory relocations,
              uint32_t delta, std::string& error) {
  uint64_t at = relocations.rva;
  const uint64_t end = uint64_t{relocations.rva} + relocations.size;
  while (at + 8 <= end) {
    const uint32_t page = image.U32(at);
    const uint32_t blockSize = image.U32(at + 4);
    // A size under 8 would leave `at` where it is, so it is refused along with blocks past the
    // directory or image.
    if (blockSize < 8 || at + blockSize > end || !image.Has(at, blockSize))
      return Fail(error, "malformed base relocation block at " + Hex(static_cast<uint32_t>(at)));
    for (uint64_t entry = at + 8; entry + 2 <= at + blockSize; entry += 2) {
      const uint16_t word = image.U16(entry);
      const uint16_t type = static_cast<uint16_t>(word >> 12);
      const uint32_t target = page + (word & 0xFFFu);
      if (type == kRelocationPadding) continue;
      if (type != kRelocationWord)
        return Fail(error,
                    "base relocation of type " + std::to_string(type) + " at " + Hex(target));
      if (target > pe.imageSize - 4)
        return Fail(error, "base relocation outside the image at " + Hex(target));
      uint32_t value;
      std::memcpy(&value, base + target, 4);
      // Unsigned wrap-around makes this right both ways: loading 0x1000 below the preferred base
      // gives delta 0xFFFFF000, and adding it subtracts 0x1000.
      value += delta;
      std::memcpy(base + target, &value, 4);
    }
    at += blockSize;
  }
  return true;
}

// Each 20-byte descriptor gives the name table at 0, the DLL name at 12 and the address slots at
// 16. The list ends at a descriptor with neither name nor slots. Each name entry points to a
// 2-byte hint followed by the function name, hence the +2, and each import keeps the RVA of the
// slot at the same index.
bool ReadImports(const Bytes& image, Directory imports, PeImage& pe, std::string& error) {
  if (imports.size == 0) return true;
  for (uint64_t descriptor = imports.rva;; descriptor += 20) {
    if (!image.Has(descriptor, 20)) return Fail(error, "import directory runs off the image");
    const uint32_t lookup = image.U32(descriptor);
    const uint32_t nameRva = image.U32(descriptor + 12);
    const uint32_t slots = image.U32(descriptor + 16);
    if (nameRva == 0 && slots == 0) return true;
    // Upper-casing gives the same DLL one name however the file spells it.
    const std::string dll = Upper(image.Text(nameRva));
    // Without a lookup table the loader reads the names from the slots themselves.
    const uint32_t names = lookup != 0 ? lookup : slots;
    for (uint32_t i = 0;; ++i) {
      if (!image.Has(uint64_t{names} + 4 * i, 4) || !image.Has(uint64_t{slots} + 4 * i, 4))
        return Fail(error, "import table of " + dll + " runs off the image");
      const uint32_t thunk = image.U32(uint64_t{names} + 4 * i);
      if (thunk == 0) break;
      // An entry with the top bit set gives an ordinal rather than a name, and this reader refuses
      // it.
      if ((thunk & 0x80000000u) != 0)
        return Fail(error, "import of " + dll + " by ordinal " + std::to_string(thunk & 0xFFFF));
      pe.imports.push_back({dll, image.Text(uint64_t{thunk} + 2), slots + 4 * i});
    }
  }
}

// The directory's fields at 20, 24, 28, 32 and 36 give the function count, the name count and the
// RVAs of the function, name and ordinal tables. The i-th name goes with the function at the index
// that the ordinal table holds at i.
bool ReadExports(const Bytes& image, Directory exports, PeImage& pe, std::string& error) {
  if (exports.size == 0) return true;
  const uint32_t functionCount = image.U32(uint64_t{exports.rva} + 20);
  const uint32_t nameCount = image.U32(uint64_t{exports.rva} + 24);
  const uint32_t functions = image.U32(uint64_t{exports.rva} + 28);
  const uint32_t names = image.U32(uint64_t{exports.rva} + 32);
  const uint32_t ordinals = image.U32(uint64_t{exports.rva} + 36);
  for (uint32_t i = 0; i < nameCount; ++i) {
    const uint16_t index = image.U16(uint64_t{ordinals} + 2 * i);
    if (index >= functionCount || !image.Has(uint64_t{names} + 4 * i, 4))
      return Fail(error, "malformed export directory");
    pe.exports.push_back({image.Text(image.U32(uint64_t{names} + 4 * i)),
                          image.U32(uint64_t{functions} + 4 * index)});
  }
  return true;
}

}  // namespace

bool ReadPeHeaders(const std::vector<uint8_t>& file, PeImage& image, std::string& error) {
  const Bytes bytes(file.data(), file.size());
  Layout layout;
  if (!ReadLayout(bytes, layout, error)) return false;
  const uint32_t optional = layout.peOffset + 24;
  image = PeImage{};
  image.entryRva = bytes.U32(optional + 16);
  image.preferredBase = bytes.U32(optional + 28);
  // Rounded up to whole 4096-byte pages, so 0x1234 becomes 0x2000. Any size above 0xFFFFF000 wraps
  // to 0 here and is rejected below.
  image.imageSize = (bytes.U32(optional + 56) + kPage - 1) / kPage * kPage;
  image.headersSize = bytes.U32(optional + 60);
  if (image.imageSize == 0 || image.imageSize > (64u << 20) || image.headersSize == 0 ||
      image.headersSize > image.imageSize)
    return Fail(error, "implausible image size " + Hex(image.imageSize));
  for (uint16_t i = 0; i < layout.sectionCount; ++i) {
    const uint32_t header = layout.sectionTable + 40u * i;
    std::string name(reinterpret_cast<const char*>(file.data() + header), 8);
    // The name field is 8 bytes and has no NUL when the name fills it; cutting at the first NUL
    // covers both cases.
    name.resize(std::strlen(name.c_str()));
    PeSection section;
    section.name = name;
    section.rva = bytes.U32(header + 12);
    section.size = bytes.U32(header + 8);
    // A zero virtual size falls back to the raw size, as LayOutPe does when it copies.
    if (section.size == 0) section.size = bytes.U32(header + 16);
    const uint32_t characteristics = bytes.U32(header + 36);
    section.readable = (characteristics & kSectionRead) != 0;
    section.writable = (characteristics & kSectionWrite) != 0;
    section.executable = (characteristics & kSectionExecute) != 0;
    if (section.rva % kPage != 0 || section.rva < image.headersSize ||
        uint64_t{section.rva} + section.size > image.imageSize)
      return Fail(error, "section " + name + " lies outside the image");
    image.sections.push_back(section);
  }
  std::sort(image.sections.begin(), image.sections.end(),
            [](const PeSection& a, const PeSection& b) { return a.rva < b.rva; });
  return true;
}

bool LayOutPe(const std::vector<uint8_t>& file, uint8_t* base, uint32_t guestBase, PeImage& image,
              std::string& error) {
  const Bytes bytes(file.data(), file.size());
  Layout layout;
  if (!ReadLayout(bytes, layout, error)) return false;
  if (!bytes.Has(0, image.headersSize)) return Fail(error, "headers past the end of the file");
  std::memcpy(base, file.data(), image.headersSize);
  for (uint16_t i = 0; i < layout.sectionCount; ++i) {
    const uint32_t header = layout.sectionTable + 40u * i;
    const uint32_t rva = bytes.U32(header + 12);
    const uint32_t virtualSize = bytes.U32(header + 8);
    const uint32_t rawSize = bytes.U32(header + 16);
    const uint32_t rawOffset = bytes.U32(header + 20);
    // Raw data is padded to the file alignment; only the section's own bytes are copied.
    const uint32_t copied = virtualSize != 0 ? std::min(rawSize, virtualSize) : rawSize;
    if (copied == 0) continue;
    if (!bytes.Has(rawOffset, copied) || uint64_t{rva} + copied > image.imageSize)
      return Fail(error, "section data past the end of the file");
    std::memcpy(base + rva, file.data() + rawOffset, copied);
  }
  // Relocations, imports and exports are read from the laid-out copy because their RVAs address
  // the image in memory, not the file. The directory entries themselves still come from the file's
  // headers.
  const Bytes laidOut(base, image.imageSize);
  if (!Relocate(laidOut, base, image, DirectoryAt(bytes, layout, kDirectoryRelocation),
                guestBase - image.preferredBase, error))
    return false;
  // Cleared so that laying out the same PeImage again does not add to lists left by an earlier
  // call.
  image.imports.clear();
  image.exports.clear();
  return ReadImports(laidOut, DirectoryAt(bytes, layout, kDirectoryImport), image, error) &&
         ReadExports(laidOut, DirectoryAt(bytes, layout, kDirectoryExport), image, error);
}

}  // namespace emu
