// What velbrin-cli needs of the operating system beyond standard C++: a thread beside the main
// one, a signal to hand frames across, and a few things about files. One implementation for
// Windows and one for POSIX systems; everything else in the program is the same on both.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace cli {

// A flag one thread raises and another waits for. Wait lowers it again, so each Set lets one
// Wait through; a Set on a raised flag changes nothing.
class Signal {
 public:
  explicit Signal(bool raised);
  ~Signal();
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;

  void Set();
  void Wait();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Runs `body` on a thread of its own; Join waits for its end. Throws CliError(`failure`) when
// no thread can be had. The body must not throw.
class Thread {
 public:
  Thread(std::function<void()> body, const std::string& failure);
  ~Thread();  // joins
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  void Join();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Standard input or output carries clips byte for byte.
void UseBinaryMode(std::FILE* stream);

// True when `stream` is a terminal, where progress is worth showing and a clip is not.
bool IsTerminal(std::FILE* stream);

// The size of the ordinary file `stream` reads, or -1 for a pipe, a device or a terminal.
int64_t RegularFileSize(std::FILE* stream);

// Puts `from` in the place of `to`, replacing what was there.
bool MoveIntoPlace(const std::string& from, const std::string& to);

// False when `path` names something other than an ordinary file: a device such as /dev/null
// or NUL, a named pipe. Such an output is written in place, never replaced by a file.
bool IsOrdinaryFileOrAbsent(const std::string& path);

// True when both names exist and are one file, whatever paths, symbolic or hard links lead to
// them: the same device and inode (on Windows, the same volume and file index).
bool SameFile(const std::string& a, const std::string& b);

// The name that `path` leads to through symbolic links, relative ones taken from the folder of
// the link; `path` itself when it is no link. A dangling link leads to the name it holds.
std::string FollowLinks(const std::string& path);

// From here on an interrupted run (Ctrl+C, a request to terminate, its terminal closing)
// removes the temporary files registered below, says in one line that it was interrupted and
// what was not written, and ends as the signal ends a program (status 128 + its number in a
// shell). A signal ignored when the program started stays ignored.
void HandleInterrupts();

// Registers a temporary file, written for the output the user calls `shownName`, to be
// removed if the run is interrupted; returns the handle for ForgetOnInterrupt, or -1 when
// every place is taken (a few files at once are written at most).
int RemoveOnInterrupt(const std::string& temporary, const std::string& shownName);
void ForgetOnInterrupt(int handle);

}  // namespace cli
