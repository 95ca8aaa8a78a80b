#include "cli/y4m_reader.h"

#include <new>
#include <sstream>

#include "cli/cli_error.h"
#include "cli/plane_packing.h"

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

// Why a colour tag other than C444p16 is refused, in words the user knows.
std::string DescribeColour(const std::string& tag) {
  if (tag.rfind("420", 0) == 0) return "4:2:0";
  if (tag.rfind("422", 0) == 0) return "4:2:2";
  if (tag.rfind("411", 0) == 0) return "4:1:1";
  if (tag.rfind("mono", 0) == 0) return "greyscale";
  if (tag.rfind("444", 0) == 0) return "4:4:4 at another bit depth";
  return "unknown";
}

}  // namespace

StreamFormat ParseY4mHeader(const std::string& line) {
  static constexpr char kMagic[] = "YUV4MPEG2";
  if (line.compare(0, sizeof kMagic - 1, kMagic) != 0 ||
      (line.size() > sizeof kMagic - 1 && line[sizeof kMagic - 1] != ' ')) {
    throw CliError("not a YUV4MPEG2 stream (it does not start with \"YUV4MPEG2 \")");
  }
  StreamFormat format;
  int64_t width = -1, height = -1;
  bool haveRate = false;
  std::string colour = "420jpeg";  // what the format takes when no C tag is given
  std::istringstream tokens(line.substr(sizeof kMagic - 1));
  std::string token;
  while (tokens >> token) {
    const std::string value = token.substr(1);
    switch (token[0]) {
      case 'W':
        if (!ParseInt(value, &width) || width <= 0 || width > kMaxSide)
          throw CliError("stream header: bad width '" + token + "'");
        break;
      case 'H':
        if (!ParseInt(value, &height) || height <= 0 || height > kMaxSide)
          throw CliError("stream header: bad height '" + token + "'");
        break;
      case 'F':
        if (!ParseRatio(value, &format.rate) || format.rate.num <= 0 || format.rate.den <= 0)
          throw CliError("stream header: bad frame rate '" + token + "'");
        haveRate = true;
        break;
      case 'A':
        format.aspect = value;
        break;
      case 'C':
        colour = value;
        break;
      case 'X':
        // The sampling note describes the input's layout; the writer states its own.
        if (value.rfind("YSCSS=", 0) != 0) format.extensions.push_back(value);
        break;
      default:
        break;  // interlacing and unknown tags do not change how the bytes are laid out
    }
  }
  if (width < 0 || height < 0) throw CliError("stream header: no width (W) or height (H)");
  if (!haveRate) throw CliError("stream header: no frame rate (F)");
  if (colour != "444p16") {
    throw CliError("unsupported colour format C" + colour + " (" + DescribeColour(colour) +
                   "): only 4:4:4 at 16 bits (C444p16) is read; " + kConvertHint);
  }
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
  bool atEnd = false;
  const std::string line = ReadLine("stream header", &atEnd);
  if (atEnd) Fail("empty input: no YUV4MPEG2 stream header");
  try {
    format_ = ParseY4mHeader(line);
  } catch (const CliError& e) {
    Fail(e.what());
  }
  for (Staged& slot : staged_) slot.planes.resize(format_.FrameBytes());
  thread_ = std::make_unique<Thread>([this] { ReadFrames(); },
                                     name_ + ": cannot create the reading thread");
}

Y4mReader::~Y4mReader() {
  if (thread_ != nullptr) {
    // The thread finishes the read it is in, if any, and then sees the stop.
    stop_ = true;
    free_[0].Set();
    free_[1].Set();
    thread_->Join();
  }
}

// The slots are filled in turn, each once Next has emptied it, up to the end of the stream
// or its first fault, which Next reports when the caller reaches it.
void Y4mReader::ReadFrames() {
  for (long long frame = 0;; ++frame) {
    const int k = static_cast<int>(frame % 2);
    free_[k].Wait();
    if (stop_) return;
    Staged& slot = staged_[k];
    try {
      slot.state = ReadFrame(&slot.planes, frame) ? Staged::State::kFrame : Staged::State::kEnd;
    } catch (const CliError& e) {
      slot.state = Staged::State::kError;
      slot.error = e.what();
    } catch (const std::bad_alloc&) {
      slot.state = Staged::State::kError;
      slot.error = name_ + ": out of memory";
    }
    const bool more = slot.state == Staged::State::kFrame;
    ready_[k].Set();
    if (!more) return;
  }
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
  return true;
}

bool Y4mReader::Next(uint8_t* pixels) {
  if (done_) return false;
  Staged& slot = staged_[next_];
  ready_[next_].Wait();
  if (slot.state != Staged::State::kFrame) {
    done_ = true;
    if (slot.state == Staged::State::kError) throw CliError(slot.error);
    return false;
  }
  // Planes Y, Cb, Cr of 16-bit samples become one 6-byte pixel per position.
  const size_t count = slot.planes.size() / kBytesPerPixel;
  const uint8_t* y = slot.planes.data();
  PackPlanes(y, y + 2 * count, y + 4 * count, count, pixels);
  free_[next_].Set();
  next_ ^= 1;
  return true;
}

}  // namespace cli
