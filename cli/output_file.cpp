#include "cli/output_file.h"

#include <cerrno>
#include <cstring>

#include "cli/cli_error.h"
#include "cli/system.h"

namespace cli {

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
  if (IsStdout()) {
    if (IsTerminal(stdout))
      throw CliError("standard output is a terminal: pipe it on or name a file with -o");
    shownName_ = "standard output";
    file_ = stdout;
    UseBinaryMode(stdout);
    return;
  }
  shownName_ = path_;
  if (!IsOrdinaryFileOrAbsent(path_)) {
    // A device or a pipe takes the bytes as they come; renaming a file over it would put
    // an ordinary file in its place (over /dev/null, for everyone).
    file_ = std::fopen(path_.c_str(), "wb");
    if (file_ == nullptr) throw CliError("cannot open " + path_ + ": " + std::strerror(errno));
    return;
  }
  temporary_ = path_ + ".part";
  file_ = std::fopen(temporary_.c_str(), "wb");
  if (file_ == nullptr) throw CliError("cannot create " + temporary_ + ": " + std::strerror(errno));
  // Big frames go out in few system calls.
  std::setvbuf(file_, nullptr, _IOFBF, 1 << 20);
}

OutputFile::~OutputFile() {
  if (IsStdout() || file_ == nullptr) return;
  std::fclose(file_);
  if (!temporary_.empty()) std::remove(temporary_.c_str());
}

void OutputFile::Commit() {
  if (std::fflush(file_) != 0)
    throw CliError(shownName_ + ": write failed: " + std::strerror(errno));
  if (IsStdout()) return;
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (temporary_.empty()) {
    if (!closed) throw CliError(path_ + ": write failed: " + std::strerror(errno));
    return;
  }
  if (!closed || !MoveIntoPlace(temporary_, path_)) {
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
