// libFuzzer target: the whole YUV4MPEG2 reader over a stream of any bytes, opened the ways
// velbrin-cli opens its input: a file by path (and the output through OutputFile, as the
// program writes it), a pipe as standard input usually is, and a stream in memory. The first
// byte picks the way; the rest is the stream.
//
// A stream read to its clean end is written again through the writer, and that copy must
// read back as the same format and the same frames. A stream refused gives one error of one
// line, and the output file it was being copied to never appears. Throughout, the heap the
// reader and writer hold stays within a few pictures of the size the header declares, and no
// more frames come out than the input's bytes can hold.
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "cli/cli_error.h"
#include "cli/output_file.h"
#include "cli/sample_format.h"
#include "cli/y4m_reader.h"
#include "cli/y4m_writer.h"
#include "fuzz/cli_fuzz_support.h"

namespace {

using cli::StreamFormat;

// Pictures above this (some 100x100) are read only as headers here: y4m_header_fuzzer holds
// the sizes to the limits, and staging frames of the largest would take each run a second.
constexpr size_t kMostPixelBytes = size_t{1} << 16;

enum class Way { kPath, kPipe, kMemory };

// A stream of the given bytes, open for reading the way `way` says, and what it takes to
// close it.
class Input {
 public:
  Input(Way way, const std::string& bytes, const std::string& dir) : bytes_(bytes) {
    switch (way) {
      case Way::kPath: {
        path_ = dir + "/in.y4m";
        std::FILE* out = std::fopen(path_.c_str(), "wb");
        fuzz::Check(out != nullptr, "cannot write " + path_);
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
        file_ = std::fopen(path_.c_str(), "rb");
        // The program's own buffering of its input.
        if (file_ != nullptr) std::setvbuf(file_, nullptr, _IOFBF, 1 << 20);
        break;
      }
      case Way::kPipe: {
        int ends[2];
        fuzz::Check(pipe(ends) == 0, "no pipe");
        file_ = fdopen(ends[0], "rb");
        feeder_ = std::thread([this, end = ends[1]] {
          // Written in small pieces, so that the reader sees short reads as from a terminal
          // or a slow producer; a reader that stops early closes its end, which ends this.
          // The write into the closed pipe must fail rather than raise SIGPIPE, which would
          // end the whole run without a report.
          sigset_t pipeSignal;
          sigemptyset(&pipeSignal);
          sigaddset(&pipeSignal, SIGPIPE);
          pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
          size_t at = 0;
          while (at < bytes_.size()) {
            const ssize_t put =
                write(end, bytes_.data() + at, std::min<size_t>(4093, bytes_.size() - at));
            if (put <= 0) break;
            at += static_cast<size_t>(put);
          }
          close(end);
        });
        break;
      }
      case Way::kMemory:
        // fmemopen takes no empty buffer. An empty file of our own stands in, not a device
        // opened by name: on a shared machine /dev/null has been found replaced by an
        // ordinary file holding someone's clip, whose hundreds of frames this then read.
        file_ = bytes.empty() ? std::tmpfile()
                              : fmemopen(const_cast<char*>(bytes_.data()), bytes_.size(), "rb");
        break;
    }
    fuzz::Check(file_ != nullptr, "cannot open the input");
  }
  ~Input() {
    std::fclose(file_);
    if (feeder_.joinable()) feeder_.join();
    if (!path_.empty()) std::remove(path_.c_str());
  }
  std::FILE* File() const { return file_; }

 private:
  const std::string& bytes_;
  std::string path_;
  std::FILE* file_ = nullptr;
  std::thread feeder_;
};

std::string Directory() {
  static const std::string dir = [] {
    std::string name = fuzz::TempRoot() + "/velbrin-y4m-fuzz-XXXXXX";
    fuzz::Check(mkdtemp(name.data()) != nullptr, "no temporary directory");
    return name;
  }();
  // Emptied after every input, and gone when the run ends, by its time limit too: registered
  // once the name is made, so that it runs before the name goes.
  static const bool removedAtExit = std::atexit([] { rmdir(dir.c_str()); }) == 0;
  (void)removedAtExit;
  return dir;
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

std::string Contents(std::FILE* f) {
  std::fflush(f);
  std::rewind(f);
  std::string bytes;
  char chunk[65536];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.append(chunk, got);
  return bytes;
}

// What the reader and writer may hold at once: two staging frames on each side as stored,
// the caller's picture, the header and the messages.
// Besides what the reader and writer hold, the pixels and the converter of Widened.
size_t HeapBound(const StreamFormat& f) {
  return 4 * cli::StoredFrameBytes(f) + 2 * f.FrameBytes() + 2 * static_cast<size_t>(f.width) +
         (size_t{1} << 16);
}

// The next frame as the plug-in's pixels, as the frame window widens it.
bool Widened(cli::Y4mReader& reader, const cli::FrameConverter& converter,
             std::vector<uint8_t>& pixels) {
  const uint8_t* stored = reader.Next();
  if (stored == nullptr) return false;
  converter.Widen(stored, pixels.data());
  return true;
}

// Reads the whole stream and writes it to `out`, keeping its frames; false if the stream was
// refused. The frames kept are counted out of the heap the reader and writer may hold.
bool Copy(Way way, const std::string& bytes, std::FILE* out, const std::string& outName,
          std::string* header, std::vector<std::vector<uint8_t>>* frames) {
  const fuzz::HeapWatch heap;
  size_t kept = 0;
  Input in(way, bytes, Directory());
  try {
    cli::Y4mReader reader(in.File(), "clip.y4m");
    const StreamFormat& format = reader.Format();
    heap.Check(HeapBound(format), "after the stream header");
    cli::Y4mWriter writer(out, outName, format);
    *header = cli::FormatY4mHeader(format);
    std::vector<uint8_t> pixels(format.FrameBytes());
    const cli::FrameConverter converter(format);
    // Each frame takes its marker line and its planes out of the input, so the input's
    // length bounds how many there can be: a frame past that came from somewhere else.
    const size_t leastFrameBytes = sizeof "FRAME\n" - 1 + cli::StoredFrameBytes(format);
    while (Widened(reader, converter, pixels)) {
      fuzz::Check((frames->size() + 1) * leastFrameBytes <= bytes.size(),
                  "frame " + std::to_string(frames->size()) + " read past what " +
                      std::to_string(bytes.size()) + " bytes of input can hold");
      writer.Write(pixels.data());
      heap.Check(HeapBound(format) + kept, "while reading frames");
      frames->push_back(pixels);
      kept += pixels.capacity() + sizeof pixels;
    }
    writer.Finish();
    return true;
  } catch (const cli::CliError& e) {
    fuzz::CheckOneLineError(e.what(), "clip.y4m: ");
    return false;
  }
}

// The copy reads as the same format and the same frames.
void CheckSameFrames(const std::string& header, const std::vector<std::vector<uint8_t>>& frames,
                     const std::string& copy) {
  Input in(Way::kMemory, copy, Directory());
  try {
    cli::Y4mReader reader(in.File(), "copy");
    fuzz::Check(cli::FormatY4mHeader(reader.Format()) == header,
                "the copy's header reads differently");
    std::vector<uint8_t> pixels(reader.Format().FrameBytes());
    const cli::FrameConverter converter(reader.Format());
    for (size_t frame = 0; frame < frames.size(); ++frame) {
      fuzz::Check(Widened(reader, converter, pixels), "the copy has fewer frames");
      fuzz::Check(pixels == frames[frame],
                  "frame " + std::to_string(frame) + " of the copy differs");
    }
    fuzz::Check(reader.Next() == nullptr, "the copy has more frames");
  } catch (const cli::CliError& e) {
    fuzz::Fail(std::string("the copy of a stream read is refused: ") + e.what());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const Way way = static_cast<Way>(data[0] % 3);
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  // The header alone decides whether the reader stages frames at all; large pictures stop
  // here, having been held to the limits by the header target.
  const size_t newline = bytes.find('\n');
  if (newline != std::string::npos && newline <= 4096) {
    try {
      if (cli::ParseY4mHeader(bytes.substr(0, newline)).FrameBytes() > kMostPixelBytes) return 0;
    } catch (const cli::CliError&) {
      // The reader refuses it too, which is checked below.
    }
  }

  std::string header;
  std::vector<std::vector<uint8_t>> frames;
  if (way == Way::kPath) {
    // As the program writes its output: under a temporary name, renamed only when complete.
    const std::string outPath = Directory() + "/out.y4m";
    std::string written;
    bool read = false;
    {
      cli::OutputFile out(outPath);
      read = Copy(way, bytes, out.File(), out.Name(), &header, &frames);
      if (read) out.Commit();
    }
    if (!read) {
      fuzz::Check(!Exists(outPath), "a refused stream left an output file");
      fuzz::Check(!Exists(outPath + ".part"), "a refused stream left a partial output file");
      return 0;
    }
    std::FILE* f = std::fopen(outPath.c_str(), "rb");
    fuzz::Check(f != nullptr, "the output file is missing");
    written = Contents(f);
    std::fclose(f);
    std::remove(outPath.c_str());
    CheckSameFrames(header, frames, written);
    return 0;
  }
  std::FILE* out = std::tmpfile();
  fuzz::Check(out != nullptr, "no temporary file");
  if (Copy(way, bytes, out, "out.y4m", &header, &frames))
    CheckSameFrames(header, frames, Contents(out));
  std::fclose(out);
  return 0;
}
