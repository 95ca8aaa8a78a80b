// Pictures and fields of 4:2:0 8-bit clips, and the YUV4MPEG2 reader, that the clip-set
// tools share: a field is compared by its bytes, every plane's rows of one parity.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace clipset {

using Bytes = std::vector<uint8_t>;

[[noreturn]] inline void Fail(const std::string& what) { throw std::runtime_error(what); }

struct Size {
  int w = 0;
  int h = 0;
  size_t Luma() const { return static_cast<size_t>(w) * static_cast<size_t>(h); }
  size_t Picture() const { return Luma() * 3 / 2; }
};

// Pictures are 4:2:0 whose chroma rows alternate between the fields as the luma rows do, as
// in interlaced video: chroma row r belongs to the field of parity r % 2.

// The rows of one field, every plane, in one buffer: what a field is compared by.
inline Bytes FieldOf(const Bytes& pic, Size s, size_t parity) {
  Bytes out;
  out.reserve(s.Picture() / 2);
  const size_t w = static_cast<size_t>(s.w);
  const size_t cw = w / 2;
  for (size_t y = parity; y < static_cast<size_t>(s.h); y += 2)
    out.insert(out.end(), pic.begin() + static_cast<long>(y * w),
               pic.begin() + static_cast<long>((y + 1) * w));
  for (int plane = 0; plane < 2; ++plane) {
    const size_t base = s.Luma() + static_cast<size_t>(plane) * s.Luma() / 4;
    for (size_t y = parity; y < static_cast<size_t>(s.h) / 2; y += 2) {
      const size_t row = base + y * cw;
      out.insert(out.end(), pic.begin() + static_cast<long>(row),
                 pic.begin() + static_cast<long>(row + cw));
    }
  }
  return out;
}

inline uint64_t Hash(const Bytes& b) {
  uint64_t h = 1469598103934665603ull;
  for (uint8_t c : b) h = (h ^ c) * 1099511628211ull;
  return h;
}

// ---- YUV4MPEG2 ------------------------------------------------------------------------------

struct Y4mIn {
  std::FILE* f = nullptr;
  Size size;
  bool p16 = false;  // 4:4:4 16-bit, else 4:2:0 8-bit
  std::string header;

  explicit Y4mIn(const std::string& path) {
    f = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
    if (!f) Fail("cannot open " + path);
    header = Line();
    if (header.rfind("YUV4MPEG2 ", 0) != 0) Fail(path + ": not a YUV4MPEG2 stream");
    std::istringstream in(header.substr(10));
    std::string tok;
    std::string colour = "420";
    while (in >> tok) {
      if (tok[0] == 'W') size.w = std::atoi(tok.c_str() + 1);
      if (tok[0] == 'H') size.h = std::atoi(tok.c_str() + 1);
      if (tok[0] == 'C') colour = tok.substr(1);
    }
    if (colour == "444p16")
      p16 = true;
    else if (colour.rfind("420", 0) != 0 || colour.find("p1") != std::string::npos)
      Fail(path + ": neither 4:2:0 8-bit nor 4:4:4 16-bit (C" + colour + ")");
  }
  ~Y4mIn() {
    if (f && f != stdin) std::fclose(f);
  }
  Y4mIn(const Y4mIn&) = delete;
  Y4mIn& operator=(const Y4mIn&) = delete;

  std::string Line() {
    std::string s;
    int c;
    while ((c = std::fgetc(f)) != EOF && c != '\n') s += static_cast<char>(c);
    if (c == EOF && s.empty()) return {};
    return s;
  }

  // The next picture as 4:2:0 8-bit; false at the end of the stream.
  bool Next(Bytes& out) {
    const std::string line = Line();
    if (line.empty()) return false;
    if (line.rfind("FRAME", 0) != 0) Fail("no FRAME line");
    if (!p16) {
      out.resize(size.Picture());
      if (std::fread(out.data(), 1, out.size(), f) != out.size()) Fail("frame cut short");
      return true;
    }
    raw_.resize(size.Luma() * 6);
    if (std::fread(raw_.data(), 1, raw_.size(), f) != raw_.size()) Fail("frame cut short");
    From444(out);
    return true;
  }

 private:
  Bytes raw_;

  // A 4:4:4 16-bit picture made of a 4:2:0 one with each chroma row taken from the nearest
  // chroma row of its own field (v as v * 257) gives that picture back, and a woven one the
  // 4:2:0 picture woven from the same fields.
  void From444(Bytes& out) {
    const size_t w = static_cast<size_t>(size.w);
    out.resize(size.Picture());
    auto sample = [&](int plane, size_t y, size_t x) {
      const size_t i = (static_cast<size_t>(plane) * size.Luma() + y * w + x) * 2;
      return static_cast<uint8_t>(raw_[i + 1]);  // little-endian: the high byte
    };
    for (size_t y = 0; y < static_cast<size_t>(size.h); ++y)
      for (size_t x = 0; x < w; ++x) out[y * w + x] = sample(0, y, x);
    for (int plane = 1; plane <= 2; ++plane) {
      uint8_t* dst = out.data() + size.Luma() + static_cast<size_t>(plane - 1) * size.Luma() / 4;
      for (size_t r = 0; r < static_cast<size_t>(size.h) / 2; ++r) {
        const size_t y = (r / 2) * 4 + r % 2;
        for (size_t c = 0; c < w / 2; ++c) dst[r * (w / 2) + c] = sample(plane, y, c * 2);
      }
    }
  }
};

}  // namespace clipset
