#include "cli/y4m_writer.h"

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
    : file_(file), name_(std::move(name)), planes_(format.FrameBytes()) {
  const std::string header = FormatY4mHeader(format);
  Put(header.data(), header.size());
}

void Y4mWriter::Put(const void* data, size_t size) {
  if (std::fwrite(data, 1, size, file_) != size)
    throw CliError(name_ + ": write failed: " + std::strerror(errno));
}

void Y4mWriter::Write(const uint8_t* pixels) {
  const size_t count = planes_.size() / kBytesPerPixel;
  uint8_t* y = planes_.data();
  UnpackPlanes(pixels, count, y, y + 2 * count, y + 4 * count);
  static constexpr char kFrame[] = "FRAME\n";
  Put(kFrame, sizeof kFrame - 1);
  Put(planes_.data(), planes_.size());
}

}  // namespace cli
