#include "host/callbacks.h"

#include "abi/editor_abi.h"
#include "cadence/edit_session.h"
#include "cadence/frame_image.h"
#include "cadence/save_selection.h"
#include "host/system_calls.h"

namespace host {

constinit cadence::EditSession session;

namespace {

// " 周期:%d" in Shift-JIS; at most 10 bytes once formatted with a byte value.
constexpr char kTitleSuffix[] = " \x8E\xFC\x8A\xFA:%d";

// Source pictures straight from the editor, asked afresh for every picture.
class EditorSources final : public cadence::SourceFrameProvider {
 public:
  EditorSources(const editor_abi::HostServiceTable& services, editor_abi::EditHandle edit)
      : services_(services), edit_(edit) {}

  const uint8_t* PictureAt(int32_t frame, int32_t offset) override {
    return services_.fetchSourceImage(edit_, frame, offset);
  }

 private:
  const editor_abi::HostServiceTable& services_;
  editor_abi::EditHandle edit_;
};

// Drop marks straight from the editor. Each question hands the editor a zeroed status record,
// so that an editor which answers without filling it leaves the frame unmarked, rather than
// marked by whatever the stack held or by the answer about the frame asked before.
class EditorMarks final : public cadence::FrameMarkProvider {
 public:
  EditorMarks(const editor_abi::HostServiceTable& services, editor_abi::EditHandle edit)
      : services_(services), edit_(edit) {}

  bool IsDropPreferred(int32_t frame) override {
    editor_abi::FrameStatusRecord status = {};
    services_.fetchFrameStatus(edit_, frame, &status);
    return (status.flags & editor_abi::kDropPreferred) != 0;
  }

 private:
  const editor_abi::HostServiceTable& services_;
  editor_abi::EditHandle edit_;
};

}  // namespace

int32_t VELBRIN_CDECL Startup(editor_abi::FilterTable* filter) {
  // Zeroed for an editor that answers without filling it: no table rather than stack garbage.
  editor_abi::SystemInfoRecord info = {};
  filter->hostServices->fetchSystemInfo(nullptr, &info);
  session.Startup(info.maxFrames);
  return 1;
}

int32_t VELBRIN_CDECL Shutdown(editor_abi::FilterTable* /*filter*/) {
  session.Shutdown();
  return 1;
}

int32_t VELBRIN_CDECL RenderFrame(editor_abi::FilterTable* filter,
                                  editor_abi::ProcessingRecord* work) {
  const cadence::FrameImage out = {work->output, work->width, work->height, work->pitch};
  EditorSources sources(*filter->hostServices, work->edit);
  session.RenderFrame(out, work->frame, (work->flags & editor_abi::kFieldOrderSwapped) != 0,
                      sources);
  return 1;
}

int32_t VELBRIN_CDECL KeepFrameForSave(editor_abi::FilterTable* filter, editor_abi::EditHandle edit,
                                       int32_t saveIndex, int32_t frame, int32_t targetRate) {
  EditorMarks marks(*filter->hostServices, edit);
  return session.IsFrameKept(saveIndex, frame, targetRate, marks) ? 1 : 0;
}

int32_t VELBRIN_CDECL RestoreProjectData(editor_abi::FilterTable* /*filter*/,
                                         editor_abi::EditHandle /*edit*/, const uint8_t* block,
                                         uint32_t length) {
  session.RestoreProject(block, length);
  return 1;
}

int32_t VELBRIN_CDECL StoreProjectData(editor_abi::FilterTable* filter, editor_abi::EditHandle edit,
                                       uint8_t* block, int32_t* length) {
  EditorInput editor(*filter, edit);
  return session.StoreProject(editor, block, length) ? 1 : 0;
}

int32_t VELBRIN_CDECL AppendTitleStatus(editor_abi::FilterTable* /*filter*/,
                                        editor_abi::EditHandle /*edit*/, int32_t frame,
                                        char* title) {
  int32_t phase = 0;
  if (!session.TitlePhase(frame, &phase)) return 1;
  AppendToTitle(title, kTitleSuffix, static_cast<int>(phase));
  return 1;
}

}  // namespace host
