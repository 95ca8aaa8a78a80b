#include "fake_editor.h"

#include <cstring>

namespace sessions {

EditorState editor;

bool IsMarked(uint64_t bits, int32_t frame) {
  return ((bits >> (static_cast<uint32_t>(frame) % 61)) & 1) != 0;
}

namespace {

int32_t VELBRIN_CDECL FetchCurrentFrame(host::EditHandle edit) {
  editor.calls.push_back({Service::kCurrentFrame, edit, 0, 0});
  return editor.currentFrame;
}

int32_t VELBRIN_CDECL FetchFrameCount(host::EditHandle edit) {
  editor.calls.push_back({Service::kFrameCount, edit, 0, 0});
  return editor.frameCount;
}

// Every word of the record is written, as the editor would, so that a record shorter than
// its 64 bytes shows up as a fault or a broken stack.
int32_t VELBRIN_CDECL FetchFrameStatus(host::EditHandle edit, int32_t frame,
                                       host::FrameStatusRecord* status) {
  editor.calls.push_back({Service::kFrameStatus, edit, frame, 0});
  std::memset(static_cast<void*>(status), static_cast<int>(editor.noise & 0xFF), sizeof *status);
  const uint32_t others = editor.noise & ~host::kDropPreferred;
  status->flags = others | (IsMarked(editor.markBits, frame) ? host::kDropPreferred : 0);
  return 1;
}

int32_t VELBRIN_CDECL FetchSystemInfo(host::EditHandle edit, host::SystemInfoRecord* info) {
  editor.calls.push_back({Service::kSystemInfo, edit, 0, 0});
  std::memset(static_cast<void*>(info), static_cast<int>(editor.noise & 0xFF), sizeof *info);
  info->maxFrames = editor.maxFrames;
  return 1;
}

const uint8_t* VELBRIN_CDECL FetchSourceImage(host::EditHandle edit, int32_t frame,
                                              int32_t offset) {
  editor.calls.push_back({Service::kSourceImage, edit, frame, offset});
  return offset == -1 ? editor.previous : editor.current;
}

host::HostServiceTable MakeServices() {
  host::HostServiceTable services{};
  services.fetchCurrentFrame = FetchCurrentFrame;
  services.fetchFrameCount = FetchFrameCount;
  services.fetchFrameStatus = FetchFrameStatus;
  services.fetchSystemInfo = FetchSystemInfo;
  services.fetchSourceImage = FetchSourceImage;
  return services;
}

const host::HostServiceTable services = MakeServices();

}  // namespace

const host::HostServiceTable* Services() { return &services; }

}  // namespace sessions
