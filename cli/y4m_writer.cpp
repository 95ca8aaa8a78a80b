#include "cli/y4m_writer.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <process.h>
#include <windows.h>

#include <cerrno>
#include <cstring>

#include "cli/cli_error.h"
#include "cli/plane_packing.h"

namespace cli {

std::string FormatY4mHeader(const StreamFormat& format) {
  std::string header = "YUV4MPEG2 W" + std::to_string(format.width) + " H" +
                       std::to_string(format.height) + " F" + std::to_string(format.rate.num) +
                       ":" + std::to_string(format.rate.den) + " Ip A" + format.aspect +
                       " C444p16 XYSCSS=444P16";
  for (const std::string& x : format.extensions) header += " X" + x;
  return header + "\n";
}

Y4mWriter::Y4mWriter(std::FILE* file, std::string name, const StreamFormat& format)
    : file_(file), name_(std::move(name)) {
  const std::string header = FormatY4mHeader(format);
  if (!Put(header.data(), header.size())) ThrowIfFailed();
  for (int k = 0; k < 2; ++k) {
    planes_[k].resize(format.FrameBytes());
    ready_[k] = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    free_[k] = CreateEventW(nullptr, FALSE, TRUE, nullptr);
    if (ready_[k] == nullptr || free_[k] == nullptr)
      throw CliError(name_ + ": cannot create the writing thread");
  }
  thread_ = reinterpret_cast<void*>(_beginthreadex(nullptr, 0, &WriteBehind, this, 0, nullptr));
  if (thread_ == nullptr) throw CliError(name_ + ": cannot create the writing thread");
}

Y4mWriter::~Y4mWriter() {
  if (thread_ != nullptr) {
    // Frames not yet written are dropped: without Finish the output is being abandoned.
    stop_ = true;
    SetEvent(ready_[0]);
    SetEvent(ready_[1]);
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
  }
  for (int k = 0; k < 2; ++k) {
    if (ready_[k] != nullptr) CloseHandle(ready_[k]);
    if (free_[k] != nullptr) CloseHandle(free_[k]);
  }
}

unsigned __stdcall Y4mWriter::WriteBehind(void* writer) {
  static_cast<Y4mWriter*>(writer)->WriteFrames();
  return 0;
}

// Slots are written in turn as Write hands them over. After a failed write the rest are only
// handed back, so that the caller never waits for a slot and learns of the failure.
void Y4mWriter::WriteFrames() {
  for (int k = 0;; k ^= 1) {
    WaitForSingleObject(ready_[k], INFINITE);
    if (stop_) return;
    static constexpr char kFrame[] = "FRAME\n";
    if (!failed_) {
      if (Put(kFrame, sizeof kFrame - 1)) Put(planes_[k].data(), planes_[k].size());
    }
    SetEvent(free_[k]);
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
  WaitForSingleObject(free_[next_], INFINITE);
  ThrowIfFailed();
  std::vector<uint8_t>& planes = planes_[next_];
  const size_t count = planes.size() / kBytesPerPixel;
  uint8_t* y = planes.data();
  UnpackPlanes(pixels, count, y, y + 2 * count, y + 4 * count);
  SetEvent(ready_[next_]);
  next_ ^= 1;
}

void Y4mWriter::Finish() {
  if (!finished_) {
    finished_ = true;
    WaitForSingleObject(free_[0], INFINITE);
    WaitForSingleObject(free_[1], INFINITE);
  }
  ThrowIfFailed();
}

}  // namespace cli
