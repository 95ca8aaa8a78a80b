/*
 * Writes a YUV4MPEG2 stream. The constructor writes the header on the caller's thread. After that,
 * each frame passes through one of two slots: Write fills a slot from 6-byte pixels through the
 * converter, and the slots' own thread writes it out after a FRAME line. A failed write is kept in
 * error_ and failed_ and only surfaces at the caller's next Write or at Finish, which waits for
 * both slots before checking.
 */
#include "cli/y4m_writer.h"

#include <cerrno>
#include <cstring>

#include "cli/cli_error.h"
#include "cli/sample_format.h"

namespace cli {

std::string FormatY4mHeader(const StreamFormat& format) {
  std::string header = "YUV4MPEG2 W" + std::to_string(format.width) + " H" +
                       std::to_string(format.height) + " F" + std::to_string(format.rate.num) +
                       ":" + std::to_string(format.rate.den);
  if (!format.interlace.empty()) header += " I" + format.interlace;
  header += " A" + format.aspect + " C" + format.colour;
  for (const std::string& x : format.extensions) header += " X" + x;
  return header + "\n";
}

Y4mWriter::Y4mWriter(std::FILE* file, std::string name, const StreamFormat& format)
    : file_(file), name_(std::move(name)), converter_(format) {
  const std::string header = FormatY4mHeader(format);
  // The header is written before the writing thread starts, so its failure throws straight out of
  // the constructor.
  if (!Put(header.data(), header.size())) ThrowIfFailed();
  for (int k = 0; k < 2; ++k) planes_[k].resize(StoredFrameBytes(format));
  // After a failed write the slots are only handed back, so that the caller never waits for
  // one and learns of the failure.
  planes_.Start(
      [this](std::vector<uint8_t>& planes) {
        static constexpr char kFrame[] = "FRAME\n";
        if (!failed_ && Put(kFrame, sizeof kFrame - 1)) Put(planes.data(), planes.size());
        return true;
      },
      name_ + ": cannot create the writing thread");
}

// Frames not yet written are dropped: without Finish the output is being abandoned.
Y4mWriter::~Y4mWriter() = default;

bool Y4mWriter::Put(const void* data, size_t size) {
  if (std::fwrite(data, 1, size, file_) == size) return true;
  error_ = name_ + ": write failed: " + std::strerror(errno);
  failed_ = true;
  return false;
}

void Y4mWriter::ThrowIfFailed() const {
  if (failed_) throw CliError(error_);
}

void Y4mWriter::Write(const uint8_t* pixels) {
  if (finished_) throw CliError(name_ + ": frame written after the end of the stream");
  std::vector<uint8_t>& planes = planes_.Acquire();
  // Checked only after a slot is in hand, so a failure of the frame the thread was writing is seen
  // here rather than one call later.
  ThrowIfFailed();
  converter_.Narrow(pixels, planes.data());
  planes_.Release();
}

void Y4mWriter::Finish() {
  if (!finished_) {
    finished_ = true;
    planes_.AwaitBoth();
  }
  // A second Finish waits for nothing and only repeats the failure, if there was one.
  ThrowIfFailed();
}

}  // namespace cli
