#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include "host/callbacks.h"

#include <windows.h>

#include "cadence/frame_image.h"
#include "cadence/frame_reconstruction.h"
#include "cadence/phase_table.h"
#include "cadence/save_selection.h"
#include "host/host_abi.h"

namespace host {
namespace {

// " 周期:%d" in Shift-JIS; at most 10 bytes once formatted with a byte value.
constexpr char kTitleSuffix[] = " \x8E\xFC\x8A\xFA:%d";

// Source pictures straight from the editor, asked afresh for every picture.
class EditorSources final : public cadence::SourceFrameProvider {
 public:
  EditorSources(const HostServiceTable& services, EditHandle edit)
      : services_(services), edit_(edit) {}

  const uint8_t* PictureAt(int32_t frame, int32_t offset) override {
    return services_.fetchSourceImage(edit_, frame, offset);
  }

 private:
  const HostServiceTable& services_;
  EditHandle edit_;
};

// Drop marks straight from the editor. One status record serves the whole decision; the
// editor fills it on every call, so it is never cleared.
class EditorMarks final : public cadence::FrameMarkProvider {
 public:
  EditorMarks(const HostServiceTable& services, EditHandle edit)
      : services_(services), edit_(edit) {}

  bool IsDropPreferred(int32_t frame) override {
    services_.fetchFrameStatus(edit_, frame, &status_);
    return (status_.flags & kDropPreferred) != 0;
  }

 private:
  const HostServiceTable& services_;
  EditHandle edit_;
  FrameStatusRecord status_;
};

}  // namespace

int32_t VELBRIN_CDECL Startup(FilterTable* filter) {
  SystemInfoRecord info;
  filter->hostServices->fetchSystemInfo(nullptr, &info);
  cadence::AllocatePhases(info.maxFrames);
  return 1;
}

int32_t VELBRIN_CDECL Shutdown(FilterTable* /*filter*/) {
  cadence::ReleasePhases();
  return 1;
}

int32_t VELBRIN_CDECL RenderFrame(FilterTable* filter, ProcessingRecord* work) {
  cadence::tableInUse = 1;
  const cadence::FrameImage out = {work->output, work->width, work->height, work->pitch};
  EditorSources sources(*filter->hostServices, work->edit);
  cadence::ReconstructFrame(out, work->frame, (work->flags & kFieldOrderSwapped) != 0, sources);
  return 1;
}

int32_t VELBRIN_CDECL KeepFrameForSave(FilterTable* filter, EditHandle edit, int32_t saveIndex,
                                       int32_t frame, int32_t targetRate) {
  EditorMarks marks(*filter->hostServices, edit);
  return cadence::IsFrameKept(saveIndex, frame, targetRate, marks) ? 1 : 0;
}

int32_t VELBRIN_CDECL RestoreProjectData(FilterTable* /*filter*/, EditHandle /*edit*/,
                                         const uint8_t* block, uint32_t length) {
  cadence::RestorePhases(block, length);
  return 1;
}

int32_t VELBRIN_CDECL StoreProjectData(FilterTable* filter, EditHandle edit, uint8_t* block,
                                       int32_t* length) {
  // Only the open edit's phases are worth saving.
  if (cadence::tableInUse == 0) return 0;
  const int32_t frames = filter->hostServices->fetchFrameCount(edit);
  // The block never outgrows the table, and the length says what was really written.
  *length = cadence::StorePhases(frames, block);
  return 1;
}

int32_t VELBRIN_CDECL AppendTitleStatus(FilterTable* /*filter*/, EditHandle /*edit*/, int32_t frame,
                                        char* title) {
  if (cadence::tableInUse == 0) return 1;
  // Inside the table PhaseAt is the stored byte itself, unreduced; outside it, it is the
  // phase the frame is rendered with, so the title never reads past the table.
  char* end = title + lstrlenA(title);
  wsprintfA(end, kTitleSuffix, static_cast<int>(cadence::PhaseAt(frame)));
  return 1;
}

}  // namespace host
