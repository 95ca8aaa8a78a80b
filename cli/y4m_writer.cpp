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
    : file_(file), name_(std::move(name)) {
  const std::string header = FormatY4mHeader(format);
  if (!Put(header.data(), header.size())) ThrowIfFailed();
  for (std::vector<uint8_t>& planes : planes_) planes.resize(StoredFrameBytes(format));
  converter_ = std::make_unique<FrameConverter>(format);
  thread_ = std::make_unique<Thread>([this] { WriteFrames(); },
                                     name_ + ": cannot create the writing thread");
}

Y4mWriter::~Y4mWriter() {
  if (thread_ != nullptr) {
    // Frames not yet written are dropped: without Finish the output is being abandoned.
    stop_ = true;
    ready_[0].Set();
    ready_[1].Set();
    thread_->Join();
  }
}

// Slots are written in turn as Write hands them over. After a failed write the rest are only
// handed back, so that the caller never waits for a slot and learns of the failure.
void Y4mWriter::WriteFrames() {
  for (int k = 0;; k ^= 1) {
    ready_[k].Wait();
    if (stop_) return;
    static constexpr char kFrame[] = "FRAME\n";
    if (!failed_) {
      if (Put(kFrame, sizeof kFrame - 1)) Put(planes_[k].data(), planes_[k].size());
    }
    free_[k].Set();
  }
}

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
  free_[next_].Wait();
  ThrowIfFailed();
  converter_->Narrow(pixels, planes_[next_].data());
  ready_[next_].Set();
  next_ ^= 1;
}

void Y4mWriter::Finish() {
  if (!finished_) {
    finished_ = true;
    free_[0].Wait();
    free_[1].Wait();
  }
  ThrowIfFailed();
}

}  // namespace cli
