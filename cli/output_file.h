// A file that appears under its name only once it is complete: it is written under a
// temporary name beside it and renamed by Commit. Left uncommitted, the temporary file is
// removed. The name "-" means standard output, and a name that is not an ordinary file (a
// device, a named pipe) is written in place: neither can be taken back.
#pragma once

#include <cstdio>
#include <string>

namespace cli {

class OutputFile {
 public:
  explicit OutputFile(std::string path);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  std::FILE* File() const { return file_; }
  const std::string& Name() const { return shownName_; }
  bool IsStdout() const { return path_ == "-"; }
  void Commit();

 private:
  std::string path_;
  std::string temporary_;
  std::string shownName_;
  std::FILE* file_ = nullptr;
};

// Writes `size` bytes to `path` through a temporary file and a rename.
void WriteWholeFile(const std::string& path, const void* data, size_t size);

}  // namespace cli
