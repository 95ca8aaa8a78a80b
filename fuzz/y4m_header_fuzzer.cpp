// libFuzzer target: the YUV4MPEG2 stream header. Any line is either refused with one line of
// error or gives a format within the reader's limits that the writer states in a header
// that reads back as the same format and writes out as the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cli/cli_error.h"
#include "cli/sample_format.h"
#include "cli/y4m_reader.h"
#include "cli/y4m_writer.h"
#include "fuzz/cli_fuzz_support.h"

using cli::StreamFormat;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  StreamFormat format;
  try {
    format = cli::ParseY4mHeader(line);
  } catch (const cli::CliError& e) {
    fuzz::CheckOneLineError(e.what(), "");
    return 0;
  }
  fuzz::Check(
      format.width > 0 && format.height > 0 && format.width <= 32768 && format.height <= 32768,
      "a picture size outside 1 to 32768");
  fuzz::Check(format.FrameBytes() <= (size_t{1} << 28), "a picture larger than 256 MiB");
  fuzz::Check(cli::StoredFrameBytes(format) <= format.FrameBytes(),
              "a stored picture larger than its pixels");
  fuzz::Check(format.rate.num > 0 && format.rate.den > 0, "a rate that is not positive");
  fuzz::Check(format.bits >= 8 && format.bits <= 16, "a depth outside 8 to 16 bits");

  const std::string header = cli::FormatY4mHeader(format);
  fuzz::Check(header.find('\n') == header.size() - 1, "a written header that is not one line");
  StreamFormat again;
  try {
    again = cli::ParseY4mHeader(header.substr(0, header.size() - 1));
  } catch (const cli::CliError& e) {
    fuzz::Fail("the written header '" + header + "' is refused: " + e.what());
  }
  fuzz::Check(format == again, "the written header '" + header + "' reads differently");
  fuzz::Check(cli::FormatY4mHeader(again) == header, "the header is written differently twice");
  return 0;
}
