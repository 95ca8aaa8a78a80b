#include "cli/y4m_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <sstream>

#include "cli/cli_error.h"
#include "cli/sample_format.h"
#include "cli/system.h"

namespace cli {
namespace {

constexpr size_t kMaxHeaderLine = 4096;
constexpr int32_t kMaxSide = 32768;

bool ParseInt(const std::string& text, int64_t* value) {
  if (text.empty() || text.size() > 12) return false;
  int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *value = v;
  return true;
}

bool ParseRatio(const std::string& text, Rational* ratio) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos) return false;
  return ParseInt(text.substr(0, colon), &ratio->num) &&
         ParseInt(text.substr(colon + 1), &ratio->den);
}

// What an unread colour tag holds, in words the user knows, and the ffmpeg pixel format that
// keeps the most of it among those read.
struct Unread {
  const char* what;
  const char* pixFmt;
};

Unread DescribeColour(const std::string& tag) {
  if (tag.rfind("411", 0) == 0) return {"4:1:1", "yuv422p"};
  if (tag.rfind("444alpha", 0) == 0) return {"4:4:4 with alpha", "yuv444p"};
  if (tag.rfind("420", 0) == 0) return {"4:2:0 at a depth not read", "yuv420p16le"};
  if (tag.rfind("422", 0) == 0) return {"4:2:2 at a depth not read", "yuv422p16le"};
  if (tag.rfind("444", 0) == 0) return {"4:4:4 at a depth not read", "yuv444p16le"};
  if (tag.rfind("mono", 0) == 0) return {"greyscale at a depth not read", "gray16le"};
  return {"unknown", "yuv444p16le"};
}

constexpr char kMagic[] = "YUV4MPEG2";
constexpr size_t kMagicBytes = sizeof kMagic - 1;
constexpr size_t kSniffedBytes = 16;

}  // namespace

std::string NotAStream(const std::string& start, const std::string& name) {
  // A byte past the end is none of them.
  const auto at = [&](size_t i) {
    return i < start.size() ? int{static_cast<uint8_t>(start[i])} : -1;
  };
  const auto holds = [&](size_t i, const char* text) {
    return i <= start.size() && start.compare(i, std::strlen(text), text) == 0;
  };
  const auto binary = [&](size_t from, size_t to) {
    for (size_t i = from; i < to && i < start.size(); ++i)
      if (at(i) < 0x20 || at(i) >= 0x7F) return true;  // as no text starts
    return false;
  };
  const char* what = nullptr;
  if (at(0) == 0 && at(1) == 0 && at(2) == 1 && at(3) == 0xBA)
    what = "an MPEG program stream (.mpg, .vob)";
  else if (at(0) == 0 && at(1) == 0 && at(2) == 1 && at(3) == 0xB3)
    what = "an MPEG video stream (.m2v)";
  else if (at(0) == 0 && at(1) == 0 && (at(2) == 1 || (at(2) == 0 && at(3) == 1)))
    what = "a raw H.264 or H.265 stream";
  else if (holds(4, "ftyp") || holds(4, "moov") || holds(4, "mdat") || holds(4, "wide"))
    what = "an MP4 or QuickTime file (.mp4, .m4v, .mov)";
  else if (at(0) == 0x1A && at(1) == 0x45 && at(2) == 0xDF && at(3) == 0xA3)
    what = "a Matroska or WebM file (.mkv, .webm)";
  else if (holds(0, "RIFF") && holds(8, "AVI "))
    what = "an AVI file";
  else if (at(0) == 0x30 && at(1) == 0x26 && at(2) == 0xB2 && at(3) == 0x75)
    what = "an ASF or WMV file";
  else if (holds(0, "FLV\x01"))
    what = "an FLV file";
  else if ((at(0) == 0x47 && binary(1, 4)) || (at(4) == 0x47 && binary(0, 4) && binary(5, 8)))
    what = "an MPEG transport stream (.ts, .m2ts)";
  // The command that makes a stream of it: to a file beside it, which --phases auto can read
  // twice, or through a pipe when it came on standard input.
  std::string make;
  if (name == "standard input") {
    make = "ffmpeg -i VIDEO -f yuv4mpegpipe -strict -1 - | velbrin-cli -i - ...";
  } else {
    const size_t slash = name.find_last_of("/\\");
    const size_t dot = name.rfind('.');
    std::string stream = (dot == std::string::npos || (slash != std::string::npos && dot < slash))
                             ? name
                             : name.substr(0, dot);
    stream += stream + ".y4m" == name ? ".converted.y4m" : ".y4m";
    make = "ffmpeg -i " + Quoted(name) + " -f yuv4mpegpipe -strict -1 " + Quoted(stream);
  }
  return std::string(what != nullptr ? what : "not a YUV4MPEG2 stream") +
         (what != nullptr ? ", not a YUV4MPEG2 stream"
                          : " (it does not start with \"YUV4MPEG2 \")") +
         ": make one with " + make;
}

StreamFormat ParseY4mHeader(const std::string& line) {
  if (line.compare(0, kMagicBytes, kMagic) != 0 ||
      (line.size() > kMagicBytes && line[kMagicBytes] != ' ')) {
    throw CliError("not a YUV4MPEG2 stream (it does not start with \"YUV4MPEG2 \")");
  }
  StreamFormat format;
  int64_t width = -1, height = -1;
  bool haveRate = false;
  format.colour = "420jpeg";  // what the format takes when no C tag is given
  format.interlace.clear();
  std::istringstream tokens(line.substr(kMagicBytes));
  std::string token;
  while (tokens >> token) {
    const std::string value = token.substr(1);
    switch (token[0]) {
      case 'W':
        if (!ParseInt(value, &width) || width <= 0 || width > kMaxSide)
          throw CliError("stream header: bad width " + Quoted(token));
        break;
      case 'H':
        if (!ParseInt(value, &height) || height <= 0 || height > kMaxSide)
          throw CliError("stream header: bad height " + Quoted(token));
        break;
      case 'F':
        if (!ParseRatio(value, &format.rate) || format.rate.num <= 0 || format.rate.den <= 0)
          throw CliError("stream header: bad frame rate " + Quoted(token));
        haveRate = true;
        break;
      case 'A':
        format.aspect = value;
        break;
      case 'C':
        format.colour = value;
        break;
      case 'I':
        // Passed on as it is: the woven frames keep the fields' chroma rows where they were.
        if (value.size() != 1 || std::string("ptbm?").find(value[0]) == std::string::npos)
          throw CliError("stream header: bad interlacing " + Quoted(token));
        format.interlace = value;
        break;
      case 'X':
        // The output is in the input's format, so even the sampling note still holds.
        format.extensions.push_back(value);
        break;
      default:
        break;  // unknown tags do not change how the bytes are laid out
    }
  }
  if (width < 0 || height < 0) throw CliError("stream header: no width (W) or height (H)");
  if (!haveRate) throw CliError("stream header: no frame rate (F)");
  const std::optional<ColourFormat> colour = ParseColourTag(format.colour);
  if (!colour) {
    const Unread unread = DescribeColour(format.colour);
    throw CliError("unsupported colour format C" + Printable(format.colour) + " (" + unread.what +
                   "): " + kFormatsRead + "; convert with: ffmpeg -i IN -pix_fmt " + unread.pixFmt +
                   " -strict -1 -f yuv4mpegpipe OUT");
  }
  format.sampling = colour->sampling;
  format.bits = colour->bits;
  // The frames held at once (two in the ring, the output, two being read and those being
  // written) must fit a 32-bit address space.
  if (width * height * kBytesPerPixel > (1LL << 28))
    throw CliError("stream header: picture of " + std::to_string(width) + "x" +
                   std::to_string(height) + " is too large for this host");
  format.width = static_cast<int32_t>(width);
  format.height = static_cast<int32_t>(height);
  return format;
}

Y4mReader::Y4mReader(std::FILE* file, std::string name) : file_(file), name_(std::move(name)) {
  // The first bytes alone, so that a video file of another kind (which may hold no newline for
  // megabytes) is named as what it is, with the command that makes a stream of it.
  std::string start;
  for (int c = 0; start.size() < kMagicBytes && (c = std::getc(file_)) != EOF;)
    start.push_back(static_cast<char>(c));
  if (start.empty()) {
    if (std::ferror(file_)) Fail("read error in stream header");
    Fail("empty input: no YUV4MPEG2 stream header");
  }
  if (start.compare(0, kMagicBytes, kMagic, kMagicBytes) != 0) {
    for (int c = 0; start.size() < kSniffedBytes && (c = std::getc(file_)) != EOF;)
      start.push_back(static_cast<char>(c));
    Fail(NotAStream(start, name_));
  }
  bool atEnd = false;
  const std::string line = start + ReadLine("stream header", &atEnd);
  if (atEnd) Fail("truncated stream header (the stream ends before its newline)");
  try {
    format_ = ParseY4mHeader(line);
  } catch (const CliError& e) {
    Fail(e.what());
  }
  for (int k = 0; k < 2; ++k) staged_[k].planes.resize(StoredFrameBytes(format_));
  converter_ = std::make_unique<FrameConverter>(format_);
  // Every frame as "FRAME" and a newline, then its planes, after the header line.
  const int64_t size = RegularFileSize(file_);
  if (size >= 0) {
    const auto frameBytes = static_cast<int64_t>(StoredFrameBytes(format_)) + 6;
    expectedFrames_ =
        std::max<int64_t>(0, size - static_cast<int64_t>(line.size() + 1)) / frameBytes;
  }
  staged_.Start([this](Staged& slot) { return ReadInto(slot); },
                name_ + ": cannot create the reading thread");
}

Y4mReader::~Y4mReader() = default;

// On the reading thread: the next frame, the end, or the fault that stops the stream.
bool Y4mReader::ReadInto(Staged& slot) {
  try {
    slot.state = ReadFrame(&slot.planes, read_++) ? Staged::State::kFrame : Staged::State::kEnd;
  } catch (const CliError& e) {
    slot.state = Staged::State::kError;
    slot.error = e.what();
  } catch (const std::bad_alloc&) {
    slot.state = Staged::State::kError;
    slot.error = name_ + ": out of memory";
  }
  return slot.state == Staged::State::kFrame;
}

[[noreturn]] void Y4mReader::Fail(const std::string& problem) const {
  throw CliError(name_ + ": " + problem);
}

// One header line without its newline. Sets *atEnd when the stream ends before its first
// byte; a stream that ends inside the line is broken.
std::string Y4mReader::ReadLine(const char* what, bool* atEnd) {
  std::string line;
  *atEnd = false;
  for (;;) {
    const int c = std::getc(file_);
    if (c == EOF) {
      if (std::ferror(file_)) Fail(std::string("read error in ") + what);
      if (line.empty()) {
        *atEnd = true;
        return line;
      }
      Fail(std::string("truncated ") + what + " (the stream ends before its newline)");
    }
    if (c == '\n') return line;
    if (line.size() >= kMaxHeaderLine) Fail(std::string(what) + " too long: no newline found");
    line.push_back(static_cast<char>(c));
  }
}

bool Y4mReader::ReadFrame(std::vector<uint8_t>* planes, long long frame) {
  bool atEnd = false;
  const std::string where = "frame " + std::to_string(frame);
  const std::string line = ReadLine((where + " header").c_str(), &atEnd);
  if (atEnd) return false;
  if (line.compare(0, 5, "FRAME") != 0 || (line.size() > 5 && line[5] != ' '))
    Fail("malformed " + where + " header (expected \"FRAME\")");
  const size_t got = std::fread(planes->data(), 1, planes->size(), file_);
  if (got != planes->size()) {
    Fail("truncated " + where + ": " + std::to_string(got) + " of " +
         std::to_string(planes->size()) + " bytes");
  }
  if (!converter_->FitsDepth(planes->data())) {
    Fail(where + ": a sample above " + std::to_string((1 << format_.bits) - 1) +
         ", the largest of " + std::to_string(format_.bits) + " bits");
  }
  return true;
}

Y4mReader::Staged* Y4mReader::Acquire() {
  if (done_) return nullptr;
  Staged& slot = staged_.Acquire();
  if (slot.state != Staged::State::kFrame) {
    done_ = true;
    if (slot.state == Staged::State::kError) throw CliError(slot.error);
    return nullptr;
  }
  return &slot;
}

const uint8_t* Y4mReader::Next() {
  if (holding_) {
    staged_.Release();
    holding_ = false;
  }
  const Staged* slot = Acquire();
  if (slot == nullptr) return nullptr;
  holding_ = true;
  return slot->planes.data();
}

}  // namespace cli
