// Writes frames of 6-byte pixels as a YUV4MPEG2 stream of 4:4:4 at 16 bits.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "cli/stream_format.h"

namespace cli {

class Y4mWriter {
 public:
  // Writes the stream header at once. The output is progressive: every frame that leaves
  // the plug-in is whole.
  Y4mWriter(std::FILE* file, std::string name, const StreamFormat& format);

  void Write(const uint8_t* pixels);

 private:
  void Put(const void* data, size_t size);

  std::FILE* file_;
  std::string name_;
  std::vector<uint8_t> planes_;
};

std::string FormatY4mHeader(const StreamFormat& format);

}  // namespace cli
