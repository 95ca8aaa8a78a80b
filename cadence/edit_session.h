// The phases of the edit the host has open and how far the host has got with that edit: the
// one owner of the rule "do the phases belong to the open edit?". Every callback of the host
// tells it what happened and asks it what follows; nothing else sets its state.
#pragma once

#include <cstdint>

#include "frame_image.h"
#include "frame_reconstruction.h"
#include "phase_table.h"
#include "save_selection.h"

namespace cadence {

// What the host knows and the session asks only where a rule needs it, so that a question the
// rule does not reach is never put to the host.
class EditorQueries {
 public:
  virtual int32_t CurrentFrame() = 0;  // the frame on show
  virtual bool CtrlHeld() = 0;         // the Ctrl key, as a key command arrives
  virtual int32_t FrameCount() = 0;    // frames of the open edit

 protected:
  ~EditorQueries() = default;
};

// Constant-initialised to "no table, edit not shown" and trivially destructible, so that the
// plug-in, which runs no start-up code, holds one as its module state.
class EditSession {
 public:
  enum class State : uint8_t {
    kNoTable,   // before start-up, after shut-down, or the host gave no room for one
    kNotShown,  // a table, but since loading no frame rendered and no phases restored
    kInUse,     // a frame rendered or phases restored since the last close: the open edit's
    kClosed,    // the edit closed; its entries stay until the next one opens or is restored
  };

  // Start-up and shut-down make and drop the table but leave the edit where it stands: the
  // host may stop and start the plug-in with the edit still open. So kNoTable hides the
  // edit's state without ending it, and the answers below follow the edit even then (an
  // in-use edit without a table stores an empty block, its keys act on no entry).
  State Current() const { return phases_.Capacity() > 0 ? edit_ : State::kNoTable; }

  // ---- What the host does.
  // A table of `maxFrames` entries, all 0; an earlier table is given back first.
  void Startup(int32_t maxFrames) { phases_.Allocate(maxFrames); }
  void Shutdown() { phases_.Release(); }
  // The default pattern for the new edit; phases kept in its project arrive afterwards.
  void OpenEdit() { phases_.Reset(); }
  // The edit is on show, so the table is its: in use, then `out` filled from the sources.
  void RenderFrame(const FrameImage& out, int32_t frame, bool fieldOrderSwapped,
                   SourceFrameProvider& sources) {
    edit_ = State::kInUse;
    ReconstructFrame(phases_, out, frame, fieldOrderSwapped, sources);
  }
  // The edit's project brought its phases: in use, and the block in entries 0 onward.
  void RestoreProject(const uint8_t* block, uint32_t length) {
    edit_ = State::kInUse;
    phases_.Restore(block, length);
  }
  void CloseEdit() { edit_ = State::kClosed; }
  // A window message with its first parameter, as the host's window procedure receives it:
  // the push button, the edit notifications and the editing keys. 1 asks the host to render
  // the current frame again.
  int32_t HandleMessage(uint32_t message, uint32_t wParam, EditorQueries& editor);

  // ---- What the callbacks ask.
  // The editing keys act only on the open edit's phases.
  bool KeysAct() const { return edit_ == State::kInUse; }
  // Only the open edit's phases are worth saving.
  bool HasPhasesToStore() const { return edit_ == State::kInUse; }
  // The project block of the open edit: with nothing to store, false, and the host is asked
  // nothing and nothing is written; otherwise the first FrameCount entries go to `block`
  // (when not null) and their number, never more than the table holds, to `*length`.
  bool StoreProject(EditorQueries& editor, uint8_t* block, int32_t* length) const {
    if (!HasPhasesToStore()) return false;
    *length = phases_.Store(editor.FrameCount(), block);
    return true;
  }
  // The phase the window title shows for `frame`: the stored byte itself, unreduced, inside
  // the table, and past it the phase the frame is rendered with, so the title never reads
  // past the table. False while the table does not hold the open edit's phases.
  bool TitlePhase(int32_t frame, int32_t* phase) const {
    if (edit_ != State::kInUse) return false;
    *phase = phases_.PhaseAt(frame);
    return true;
  }
  // Whether a save at `targetRate` writes `frame`, the `saveIndex`-th of the saved range.
  // Asked whatever the edit's state: the host decides when it saves.
  bool IsFrameKept(int32_t saveIndex, int32_t frame, int32_t targetRate,
                   FrameMarkProvider& marks) const {
    return cadence::IsFrameKept(phases_, saveIndex, frame, targetRate, marks);
  }

  const PhaseTable& Phases() const { return phases_; }

 private:
  PhaseTable phases_;
  State edit_ = State::kNotShown;  // never kNoTable: the table's presence is phases_'s own
};

}  // namespace cadence
