#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <windows.h>

#include "cli/cli_error.h"
#include "cli/system.h"

// The cross compiler's thread model is Win32's own, which gives std::thread no support, so
// the program uses the system's events and threads directly.
namespace cli {

struct Signal::State {
  HANDLE event;
};

Signal::Signal(bool raised)
    : state_(new State{CreateEventW(nullptr, FALSE, raised ? TRUE : FALSE, nullptr)}) {
  if (state_->event == nullptr) throw CliError("cannot create an event to hand frames over");
}

Signal::~Signal() { CloseHandle(state_->event); }

void Signal::Set() { SetEvent(state_->event); }

void Signal::Wait() { WaitForSingleObject(state_->event, INFINITE); }

struct Thread::State {
  std::function<void()> body;
  HANDLE thread = nullptr;

  static unsigned __stdcall Run(void* state) {
    static_cast<State*>(state)->body();
    return 0;
  }
};

Thread::Thread(std::function<void()> body, const std::string& failure) : state_(new State) {
  state_->body = std::move(body);
  state_->thread =
      reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &State::Run, state_.get(), 0, nullptr));
  if (state_->thread == nullptr) throw CliError(failure);
}

Thread::~Thread() { Join(); }

void Thread::Join() {
  if (state_->thread == nullptr) return;
  WaitForSingleObject(state_->thread, INFINITE);
  CloseHandle(state_->thread);
  state_->thread = nullptr;
}

void UseBinaryMode(std::FILE* stream) { _setmode(_fileno(stream), _O_BINARY); }

// A console, not merely a character device: NUL is one of those too.
bool IsTerminal(std::FILE* stream) {
  DWORD mode = 0;
  const DWORD which = stream == stdout   ? STD_OUTPUT_HANDLE
                      : stream == stderr ? STD_ERROR_HANDLE
                                         : STD_INPUT_HANDLE;
  return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

int64_t RegularFileSize(std::FILE* stream) {
  const auto h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  LARGE_INTEGER size;
  if (h == INVALID_HANDLE_VALUE || GetFileType(h) != FILE_TYPE_DISK || !GetFileSizeEx(h, &size))
    return -1;
  return static_cast<int64_t>(size.QuadPart);
}

bool MoveIntoPlace(const std::string& from, const std::string& to) {
  return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

bool IsOrdinaryFileOrAbsent(const std::string& path) {
  // Device names (NUL, CON, COM1, ...) open as devices in any folder; a pipe opens too.
  const HANDLE h = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return true;
  const DWORD type = GetFileType(h);
  CloseHandle(h);
  return type == FILE_TYPE_DISK;
}

namespace {

bool FileIdentity(const std::string& path, BY_HANDLE_FILE_INFORMATION* about) {
  const HANDLE h =
      CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const bool known = GetFileInformationByHandle(h, about) != 0;
  CloseHandle(h);
  return known;
}

}  // namespace

bool SameFile(const std::string& a, const std::string& b) {
  BY_HANDLE_FILE_INFORMATION first, second;
  return FileIdentity(a, &first) && FileIdentity(b, &second) &&
         first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
         first.nFileIndexHigh == second.nFileIndexHigh &&
         first.nFileIndexLow == second.nFileIndexLow;
}

// Making a symbolic link on Windows takes rights that few users have: names are taken as
// they are.
std::string FollowLinks(const std::string& path) { return path; }

// A console's Ctrl+C ends the program as before; its temporary file stays behind.
void HandleInterrupts() {}
int RemoveOnInterrupt(const std::string& /*temporary*/, const std::string& /*shownName*/) {
  return -1;
}
void ForgetOnInterrupt(int /*handle*/) {}

}  // namespace cli
