// The seam between the randomized editor sessions and the plug-in they drive: how editor
// memory is handed over, how a callback is called, how Ctrl is held. One back-end loads the
// real DLL in a 32-bit Windows process under Wine, the other runs it in a CPU emulator inside
// a native process; the sessions, their seeds and their checks are the same for both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sessions {

// Bytes of the editor's that the plug-in is handed during one step. They end right before
// memory it cannot reach, so that an overrun stops it.
class EditorMemory {
 public:
  virtual ~EditorMemory() = default;
  uint8_t* data() const { return data_; }
  size_t size() const { return size_; }

  // Bytes [begin, end) of data() the plug-in may touch, and how.
  struct Grant {
    size_t begin;
    size_t end;
    bool read;
    bool write;
  };
  // From now on only these bytes may be touched; until the first call, all of them may be read
  // and written. The emulator holds every access to the grants; under Wine only the end of the
  // memory holds, and memory granted for reading alone is made read-only.
  virtual void Allow(const std::vector<Grant>& grants) = 0;

 protected:
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

// What RenderFrame is handed; the back-end lays out the record. Words of it not named here
// hold `fill`.
struct RenderWork {
  uint32_t flags;
  uint8_t* output;
  int32_t width;
  int32_t height;
  int32_t pitch;
  int32_t frame;
  uint32_t edit;
  uint8_t fill;
};

// The plug-in's callbacks, each handed the editor's filter record, whose services answer from
// the fake editor. Pointers are into EditorMemory, or null.
class Backend {
 public:
  virtual ~Backend() = default;
  // `size` bytes, each `fill`; `name` names it in reports.
  virtual std::unique_ptr<EditorMemory> Allocate(const char* name, size_t size, uint8_t fill) = 0;

  virtual int32_t Startup() = 0;
  virtual int32_t Shutdown() = 0;
  virtual int32_t RenderFrame(const RenderWork& work) = 0;
  virtual int32_t HandleMessage(uint32_t window, uint32_t message, uint32_t wParam, int32_t lParam,
                                uint32_t edit) = 0;
  virtual int32_t KeepFrameForSave(uint32_t edit, int32_t saveIndex, int32_t frame,
                                   int32_t targetRate) = 0;
  virtual int32_t RestoreProjectData(uint32_t edit, const uint8_t* block, uint32_t length) = 0;
  virtual int32_t StoreProjectData(uint32_t edit, uint8_t* block, int32_t* length) = 0;
  virtual int32_t AppendTitleStatus(uint32_t edit, int32_t frame, char* title) = 0;

  // Ctrl as the plug-in's GetKeyState sees it.
  virtual void SetCtrlHeld(bool held) = 0;

  // What the plug-in did wrong since the last call of this beyond its answers: accesses
  // outside what it was handed, faults, a broken stack. Empty when nothing, and always under
  // Wine, where a fault ends the run at once.
  virtual std::string TakeProblems() = 0;
};

struct Options {
  const char* plugin = nullptr;
  long sessions = 1000;
  uint64_t firstSeed = 1;
  int steps = 40;
};

// `program plugin [sessions] [first-seed] [steps]`; false after printing the usage.
bool ParseOptions(int argc, char** argv, const char* program, Options& options);

// Runs the sessions, prints the closing line and answers the process's exit status.
int RunSessions(Backend& backend, const Options& options, const char* program);

// Where the run stands, for a fault handler.
struct Position {
  uint64_t seed = 0;
  int step = 0;
  const char* op = "load";
};
const Position& CurrentPosition();

}  // namespace sessions
