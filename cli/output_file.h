// A file that appears under its name only once it is complete: it is written under a
// temporary name beside it and renamed by Commit. Left uncommitted, or when the run is
// interrupted, the temporary file is removed. The name "-" means standard output, and a name
// that is not an ordinary file (a device, a named pipe) is written in place: neither can be
// taken back. A symbolic link is written through: the file it leads to is replaced, the link
// stays.
#pragma once

#include <cstdio>
#include <span>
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
  void Abandon();

  std::string path_;
  std::string target_;  // where the links of path_ lead
  std::string temporary_;
  std::string shownName_;
  std::FILE* file_ = nullptr;
  int interruptHandle_ = -1;
};

// Writes `size` bytes to `path` through a temporary file and a rename.
void WriteWholeFile(const std::string& path, const void* data, size_t size);

// An output to be written and what the command line calls it ("-o", "--report", ...).
struct NamedFile {
  std::string path;
  std::string option;
};

// Throws CliError when an output would overwrite a file that the run reads: the same file by
// any path, symbolic or hard link, or the temporary name the output is written under first.
// Standard input and output, and names that are not there, are no files to compare.
void CheckOutputsSpareInputs(std::span<const NamedFile> outputs, std::span<const NamedFile> inputs);

}  // namespace cli
