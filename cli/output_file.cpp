#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include "cli/output_file.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstring>

#include "cli/cli_error.h"

namespace cli {

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
  if (IsStdout()) {
    // A console, not merely a character device: NUL is one of those too.
    DWORD mode = 0;
    if (GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode))
      throw CliError("standard output is a terminal: pipe it on or name a file with -o");
    shownName_ = "standard output";
    file_ = stdout;
    _setmode(_fileno(stdout), _O_BINARY);
    return;
  }
  shownName_ = path_;
  temporary_ = path_ + ".part";
  file_ = std::fopen(temporary_.c_str(), "wb");
  if (file_ == nullptr) throw CliError("cannot create " + temporary_ + ": " + std::strerror(errno));
  // Big frames go out in few system calls.
  std::setvbuf(file_, nullptr, _IOFBF, 1 << 20);
}

OutputFile::~OutputFile() {
  if (IsStdout() || file_ == nullptr) return;
  std::fclose(file_);
  std::remove(temporary_.c_str());
}

void OutputFile::Commit() {
  if (std::fflush(file_) != 0)
    throw CliError(shownName_ + ": write failed: " + std::strerror(errno));
  if (IsStdout()) return;
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (!closed || !MoveFileExA(temporary_.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    std::remove(temporary_.c_str());
    throw CliError("cannot finish " + path_ + " (from " + temporary_ + ")");
  }
}

void WriteWholeFile(const std::string& path, const void* data, size_t size) {
  OutputFile out(path);
  if (std::fwrite(data, 1, size, out.File()) != size)
    throw CliError(path + ": write failed: " + std::strerror(errno));
  out.Commit();
}

}  // namespace cli
