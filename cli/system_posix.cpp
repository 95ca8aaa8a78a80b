#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <system_error>
#include <thread>

#include "cli/cli_error.h"
#include "cli/system.h"

namespace cli {

struct Signal::State {
  std::mutex mutex;
  std::condition_variable changed;
  bool raised;
};

Signal::Signal(bool raised) : state_(new State{{}, {}, raised}) {}
Signal::~Signal() = default;

void Signal::Set() {
  {
    const std::lock_guard<std::mutex> lock(state_->mutex);
    state_->raised = true;
  }
  state_->changed.notify_one();
}

void Signal::Wait() {
  std::unique_lock<std::mutex> lock(state_->mutex);
  state_->changed.wait(lock, [this] { return state_->raised; });
  state_->raised = false;
}

struct Thread::State {
  std::thread thread;
};

Thread::Thread(std::function<void()> body, const std::string& failure) : state_(new State) {
  try {
    state_->thread = std::thread(std::move(body));
  } catch (const std::system_error&) {
    throw CliError(failure);
  }
}

Thread::~Thread() { Join(); }

void Thread::Join() {
  if (state_->thread.joinable()) state_->thread.join();
}

void UseBinaryMode(std::FILE* /*stream*/) {}

bool IsTerminal(std::FILE* stream) { return isatty(fileno(stream)) != 0; }

bool MoveIntoPlace(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

bool IsOrdinaryFileOrAbsent(const std::string& path) {
  struct stat about;
  // What cannot be looked at is left to the open that follows to report.
  return stat(path.c_str(), &about) != 0 || S_ISREG(about.st_mode);
}

}  // namespace cli
