/*
 * Gives the POSIX side of the system layer: a flag that wakes one waiter, a thread wrapper that
 * joins when destroyed, file queries built on stat, lstat and readlink, and removal of temporary
 * outputs when SIGINT, SIGTERM or SIGHUP arrives. The interrupt part is shared state read by an
 * asynchronous handler: RemoveOnInterrupt fills and arms one of four places, ForgetOnInterrupt
 * disarms it, and both rebuild the message the handler will print. HandleInterrupts builds the
 * first message and installs the handler. Without that call, no signal reaches OnInterrupt.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include "cli/cli_error.h"
#include "cli/system.h"

namespace cli {

// The raised flag is guarded by mutex, and changed is notified whenever the flag is set.
struct Signal::State {
  std::mutex mutex;
  std::condition_variable changed;
  bool raised;
};

// A Signal built raised lets its first Wait return at once.
Signal::Signal(bool raised) : state_(new State{{}, {}, raised}) {}
Signal::~Signal() = default;

void Signal::Set() {
  {
    const std::lock_guard<std::mutex> lock(state_->mutex);
    state_->raised = true;
  }
  // Notifying after the lock is released means the woken waiter does not block again on the mutex.
  state_->changed.notify_one();
}

void Signal::Wait() {
  std::unique_lock<std::mutex> lock(state_->mutex);
  state_->changed.wait(lock, [this] { return state_->raised; });
  // Clearing the flag makes each Set release one Wait. Two Sets before a Wait collapse into one.
  state_->raised = false;
}

struct Thread::State {
  std::thread thread;
};

Thread::Thread(std::function<void()> body, const std::string& failure) : state_(new State) {
  try {
    state_->thread = std::thread(std::move(body));
  } catch (const std::system_error&) {
    // A thread the system cannot start is reported with the caller's own message instead of a
    // std::system_error.
    throw CliError(failure);
  }
}

// Destroying a Thread blocks until its body has returned.
Thread::~Thread() { Join(); }

void Thread::Join() {
  // The joinable check lets Join run more than once, including from the destructor after an
  // explicit Join.
  if (state_->thread.joinable()) state_->thread.join();
}

// POSIX streams make no text or binary distinction, so there is nothing to change.
void UseBinaryMode(std::FILE* /*stream*/) {}

bool IsTerminal(std::FILE* stream) { return isatty(fileno(stream)) != 0; }

int64_t RegularFileSize(std::FILE* stream) {
  struct stat about;
  // Pipes, terminals, devices and a failed fstat all give -1, so only regular files report a size.
  if (fstat(fileno(stream), &about) != 0 || !S_ISREG(about.st_mode)) return -1;
  return static_cast<int64_t>(about.st_size);
}

bool MoveIntoPlace(const std::string& from, const std::string& to) {
  // Returns false when rename fails, for example when the two names lie on different file systems.
  return std::rename(from.c_str(), to.c_str()) == 0;
}

bool IsOrdinaryFileOrAbsent(const std::string& path) {
  struct stat about;
  // What cannot be looked at is left to the open that follows to report.
  return stat(path.c_str(), &about) != 0 || S_ISREG(about.st_mode);
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat first, second;
  // Device and inode decide identity, so hard links and different spellings of one path compare
  // equal. A missing file never matches.
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// Follows at most 40 links and returns the last name reached. A dangling link yields its target's
// name, because lstat fails on that name.
std::string FollowLinks(const std::string& path) {
  std::string name = path;
  // As many links as the system itself follows before it gives up with ELOOP.
  for (int hop = 0; hop < 40; ++hop) {
    struct stat about;
    if (lstat(name.c_str(), &about) != 0 || !S_ISLNK(about.st_mode)) return name;
    std::string target(PATH_MAX, '\0');
    const ssize_t length = readlink(name.c_str(), target.data(), target.size());
    // readlink adds no terminator, and a result that fills the whole buffer may be cut short, so
    // the current name is kept.
    if (length <= 0 || static_cast<size_t>(length) >= target.size()) return name;
    target.resize(static_cast<size_t>(length));
    const size_t slash = name.rfind('/');
    // A relative target is resolved against the link's folder: dir/chain.y4m holding relative.y4m
    // becomes dir/relative.y4m. A name without a slash takes the target unchanged.
    name = target[0] == '/' || slash == std::string::npos ? target
                                                          : name.substr(0, slash + 1) + target;
  }
  return name;
}

namespace {

// What the signal handler reads. Each place is filled while it is disarmed and armed only
// once its name is complete; the message is built in the buffer the handler is not pointed
// at and then swapped in, so that the handler only ever reads finished text.
struct InterruptPlace {
  // Set only after temporary holds the complete path. The handler unlinks only armed places.
  std::atomic<bool> armed{false};
  // A fixed array, because the handler cannot touch a std::string.
  char temporary[PATH_MAX] = {};
  std::string shownName;  // never read by the handler
};
// Four temporaries at most; a fifth RemoveOnInterrupt gets -1.
std::array<InterruptPlace, 4> interruptPlaces;
// Two buffers, one being written and one being read. snprintf cuts text longer than 2048 bytes.
char interruptMessages[2][2048];
std::atomic<int> interruptMessage{0};
// When stderr is a terminal, the message opens with a newline so it starts on a line of its own.
std::atomic<bool> interruptNewline{false};

static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "the signal handler reads these");

void RebuildInterruptMessage() {
  std::string names;
  for (const InterruptPlace& place : interruptPlaces)
    if (place.armed.load()) names += (names.empty() ? "" : ", ") + place.shownName;
  std::string text = interruptNewline.load() ? "\n" : "";
  text += names.empty() ? "velbrin-cli: interrupted\n"
                        : "velbrin-cli: interrupted, nothing was written to " + names + "\n";
  const int next = 1 - interruptMessage.load();
  std::snprintf(interruptMessages[next], sizeof interruptMessages[next], "%s", text.c_str());
  // The index moves only after the spare buffer is complete, so the handler never reads a
  // half-written message.
  interruptMessage.store(next);
}

// Only what is safe in a signal handler: unlink, write, signal and raise.
extern "C" void OnInterrupt(int number) {
  for (InterruptPlace& place : interruptPlaces)
    if (place.armed.load()) unlink(place.temporary);
  const char* message = interruptMessages[interruptMessage.load()];
  size_t length = 0;
  while (message[length] != '\0') ++length;
  // A failed write is ignored, because the handler has no way to report it.
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, message, length);
  std::signal(number, SIG_DFL);
  // Restoring the default action and raising again ends the process with that signal, as if no
  // handler were installed.
  std::raise(number);
}

}  // namespace

void HandleInterrupts() {
  // The terminal test comes first because the message built next depends on it.
  interruptNewline.store(IsTerminal(stderr));
  RebuildInterruptMessage();
  for (int number : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction now, before;
    std::memset(&now, 0, sizeof now);
    now.sa_handler = OnInterrupt;
    sigemptyset(&now.sa_mask);
    // The other interruptions wait while one is handled.
    for (int other : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&now.sa_mask, other);
    // A signal that is already ignored, such as SIGHUP under nohup, keeps being ignored.
    if (sigaction(number, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    sigaction(number, &now, nullptr);
  }
}

int RemoveOnInterrupt(const std::string& temporary, const std::string& shownName) {
  // The path and its terminator must fit PATH_MAX. A longer path gets -1 and is never removed on
  // interrupt.
  if (temporary.size() >= PATH_MAX) return -1;
  for (size_t i = 0; i < interruptPlaces.size(); ++i) {
    InterruptPlace& place = interruptPlaces[i];
    if (place.armed.load()) continue;
    std::memcpy(place.temporary, temporary.c_str(), temporary.size() + 1);
    // shownName is written while the place is still disarmed.
    place.shownName = shownName;
    // Arming comes last, after the full path is copied.
    place.armed.store(true);
    RebuildInterruptMessage();
    return static_cast<int>(i);
  }
  return -1;
}

void ForgetOnInterrupt(int handle) {
  // Out-of-range handles, including the -1 from a refused RemoveOnInterrupt, are ignored, so
  // callers can pass any result back.
  if (handle < 0 || static_cast<size_t>(handle) >= interruptPlaces.size()) return;
  interruptPlaces[static_cast<size_t>(handle)].armed.store(false);
  RebuildInterruptMessage();
}

}  // namespace cli
