/*
 * OutputFile writes to three kinds of target. Standard output is written directly. A path that is
 * not an ordinary file is opened in place. An ordinary or absent file is written under target_ +
 * ".part" and renamed by Commit. The temporary name is registered with RemoveOnInterrupt before it
 * is created and forgotten only after the rename, and the destructor removes it when Commit was
 * never reached. WriteWholeFile runs the whole sequence for one buffer. CheckOutputsSpareInputs
 * compares the outputs with each other and with the inputs before anything is written.
 */
#include "cli/output_file.h"

#include <cerrno>
#include <cstring>

#include "cli/cli_error.h"
#include "cli/system.h"

namespace cli {

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
  if (IsStdout()) {
    // A terminal is refused before any byte goes out, so binary frames never reach the screen.
    if (IsTerminal(stdout))
      throw CliError("standard output is a terminal: pipe it on or name a file with -o");
    shownName_ = "standard output";
    // stdout is never closed here: the destructor and Commit both return early for it.
    file_ = stdout;
    UseBinaryMode(stdout);
    return;
  }
  shownName_ = path_;
  // The temporary name is built beside the path the links lead to, so the rename replaces that
  // file and leaves the link itself in place.
  target_ = FollowLinks(path_);
  if (!IsOrdinaryFileOrAbsent(target_)) {
    // A device or a pipe takes the bytes as they come; renaming a file over it would put
    // an ordinary file in its place (over /dev/null, for everyone).
    file_ = std::fopen(path_.c_str(), "wb");
    if (file_ == nullptr) throw CliError("cannot open " + path_ + ": " + std::strerror(errno));
    return;
  }
  temporary_ = target_ + ".part";
  // Registered before the file is made, so that no moment leaves it behind.
  interruptHandle_ = RemoveOnInterrupt(temporary_, Printable(shownName_));
  file_ = std::fopen(temporary_.c_str(), "wb");
  if (file_ == nullptr) {
    // errno is saved first, since ForgetOnInterrupt runs before strerror reads it.
    const int error = errno;
    ForgetOnInterrupt(interruptHandle_);
    throw CliError("cannot create " + temporary_ + ": " + std::strerror(error));
  }
  // Big frames go out in few system calls.
  std::setvbuf(file_, nullptr, _IOFBF, 1 << 20);
}

OutputFile::~OutputFile() {
  // After Commit, file_ is null and nothing is left to do. Otherwise the file is closed, and an
  // uncommitted temporary is removed.
  if (IsStdout() || file_ == nullptr) return;
  std::fclose(file_);
  if (!temporary_.empty()) Abandon();
}

void OutputFile::Abandon() {
  std::remove(temporary_.c_str());
  ForgetOnInterrupt(interruptHandle_);
}

void OutputFile::Commit() {
  // The flush brings out buffered write errors before the rename. For standard output it is all
  // that Commit does.
  if (std::fflush(file_) != 0)
    throw CliError(shownName_ + ": write failed: " + std::strerror(errno));
  if (IsStdout()) return;
  const bool closed = std::fclose(file_) == 0;
  // Set to null whatever follows, so that the destructor does not close the file a second time.
  file_ = nullptr;
  // The file was written in place, as a device or pipe, so there is nothing to rename.
  if (temporary_.empty()) {
    if (!closed) throw CliError(path_ + ": write failed: " + std::strerror(errno));
    return;
  }
  if (!closed || !MoveIntoPlace(temporary_, target_)) {
    Abandon();
    throw CliError("cannot finish " + path_ + " (from " + temporary_ + ")");
  }
  // Only now: an interruption just before the rename must still find the temporary name.
  ForgetOnInterrupt(interruptHandle_);
}

void WriteWholeFile(const std::string& path, const void* data, size_t size) {
  OutputFile out(path);
  if (std::fwrite(data, 1, size, out.File()) != size)
    throw CliError(path + ": write failed: " + std::strerror(errno));
  out.Commit();
}

void CheckOutputsSpareInputs(std::span<const NamedFile> outputs,
                             std::span<const NamedFile> inputs) {
  const auto shown = [](const NamedFile& f) { return f.option + " " + Printable(f.path); };
  // Each output is compared only with the outputs listed before it, so each pair is checked once
  // and the message names the earlier option first.
  for (const NamedFile& out : outputs) {
    if (out.path.empty()) continue;
    for (const NamedFile& other : outputs) {
      if (&other == &out) break;
      if (other.path.empty()) continue;
      if (out.path == "-" && other.path == "-")
        throw CliError(other.option + " - and " + out.option +
                       " - would both write to standard output");
      // Paths are compared both after following links and by SameFile, so two names for one file
      // are caught either way.
      if (out.path != "-" && other.path != "-" &&
          (FollowLinks(out.path) == FollowLinks(other.path) || SameFile(out.path, other.path)))
        throw CliError(shown(other) + " and " + shown(out) + " name the same file");
    }
    if (out.path == "-") continue;
    const std::string written = FollowLinks(out.path);
    for (const NamedFile& in : inputs) {
      if (in.path.empty() || in.path == "-") continue;
      // The ".part" name counts too: the output is created there first, and opening it for writing
      // would truncate an input of that name before it is read.
      if (SameFile(written, in.path) || SameFile(written + ".part", in.path)) {
        throw CliError(shown(out) + " would overwrite " + shown(in) +
                       ", which is read: write to another file");
      }
    }
  }
}

}  // namespace cli
