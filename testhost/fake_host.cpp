#include "fake_host.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "host_layout.h"

namespace testhost {

FakeHost fakeHost;

namespace {

constexpr uint32_t kDropWord = frame_status::kDropPreferred | 0x80000010u;
constexpr uint32_t kKeepWord = ~frame_status::kDropPreferred;  // every other bit set

void Record(Service service, uint32_t edit, int32_t frame, int32_t offset, const void* record) {
  fakeHost.calls.push_back({service, edit, frame, offset, record});
}

void PutWord(uint8_t* record, uint32_t offset, uint32_t value) {
  std::memcpy(record + offset, &value, sizeof value);
}

int32_t __cdecl FetchCurrentFrame(uint32_t edit) {
  Record(Service::kCurrentFrame, edit, 0, 0, nullptr);
  return fakeHost.currentFrame;
}

int32_t __cdecl FetchFrameCount(uint32_t edit) {
  Record(Service::kFrameCount, edit, 0, 0, nullptr);
  return fakeHost.frameCount;
}

// Fills the whole record as the editor would; the plug-in should look only at one bit.
int32_t __cdecl FetchFrameStatus(uint32_t edit, int32_t frame, uint8_t* record) {
  Record(Service::kFrameStatus, edit, frame, 0, record);
  const bool drop =
      std::find(fakeHost.marked.begin(), fakeHost.marked.end(), frame) != fakeHost.marked.end();
  for (uint32_t offset = 0; offset < frame_status::kBytes; offset += 4)
    PutWord(record, offset, 0x5A000000u | offset);
  PutWord(record, frame_status::kMarks, drop ? kDropWord : kKeepWord);
  return 0;
}

int32_t __cdecl FetchSystemInfo(uint32_t edit, uint8_t* record) {
  Record(Service::kSystemInfo, edit, 0, 0, record);
  for (uint32_t offset = 0; offset < system_info::kBytes; offset += 4)
    PutWord(record, offset, 0x51000000u | offset);
  PutWord(record, system_info::kMaxFrames, static_cast<uint32_t>(fakeHost.maxFrames));
  return 0;
}

// A read-only picture whose last row ends right before an inaccessible page.
const uint8_t* __cdecl FetchSourceImage(uint32_t edit, int32_t frame, int32_t offset) {
  Record(Service::kSourceImage, edit, frame, offset, nullptr);
  if (std::find(fakeHost.missingOffsets.begin(), fakeHost.missingOffsets.end(), offset) !=
      fakeHost.missingOffsets.end())
    return nullptr;
  const SourceShape& s = fakeHost.sourceShape;
  const int32_t shown =
      static_cast<int32_t>(static_cast<uint32_t>(frame) + static_cast<uint32_t>(offset));
  const size_t rowBytes = static_cast<size_t>(std::max(s.width, 0) * kBytesPerPixel);
  const size_t stride = static_cast<size_t>(std::max(s.pitch, 0) * kBytesPerPixel);
  const size_t rows = static_cast<size_t>(std::max(s.height, 0));
  const size_t size = rows == 0 ? 0 : (rows - 1) * stride + rowBytes;
  GuardedBytes picture(size, 0);
  for (size_t r = 0; r < rows; ++r)
    for (size_t c = 0; c < stride && r * stride + c < size; ++c)
      picture.data()[r * stride + c] =
          SourceByte(shown, static_cast<int32_t>(r), static_cast<int32_t>(c));
  picture.MakeReadOnly();
  fakeHost.pictures.push_back(std::move(picture));
  return fakeHost.pictures.back().data();
}

template <size_t Word>
int32_t __cdecl UnknownService() {
  Record(Service::kUnknown, 0, 0, static_cast<int32_t>(Word * 4), nullptr);
  return 0;
}

template <typename Function>
uint32_t AddressOf(Function* function) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(function));
}

template <size_t... Word>
std::array<uint32_t, services::kWords> MakeServiceTable(std::index_sequence<Word...>) {
  std::array<uint32_t, services::kWords> table = {AddressOf(&UnknownService<Word>)...};
  table[services::kFetchCurrentFrame / 4] = AddressOf(&FetchCurrentFrame);
  table[services::kFetchFrameCount / 4] = AddressOf(&FetchFrameCount);
  table[services::kFetchFrameStatus / 4] = AddressOf(&FetchFrameStatus);
  table[services::kFetchSystemInfo / 4] = AddressOf(&FetchSystemInfo);
  table[services::kFetchSourceImage / 4] = AddressOf(&FetchSourceImage);
  return table;
}

const std::array<uint32_t, services::kWords> serviceTable =
    MakeServiceTable(std::make_index_sequence<services::kWords>());

}  // namespace

const void* ServiceTable() { return serviceTable.data(); }

void ForgetCalls() {
  fakeHost.calls.clear();
  fakeHost.pictures.clear();
}

std::vector<ServiceCall> CallsTo(Service service) {
  std::vector<ServiceCall> found;
  for (const ServiceCall& call : fakeHost.calls)
    if (call.service == service) found.push_back(call);
  return found;
}

size_t CountCalls(Service service) { return CallsTo(service).size(); }

uint8_t SourceByte(int32_t frame, int32_t row, int32_t byte) {
  const uint32_t mixed = static_cast<uint32_t>(frame) * 29u + static_cast<uint32_t>(row) * 7u +
                         static_cast<uint32_t>(byte) * 3u + 1u;
  return static_cast<uint8_t>(mixed);
}

void SetCtrlHeld(bool held) {
  BYTE keys[256];
  GetKeyboardState(keys);
  keys[VK_CONTROL] = held ? 0x80 : 0;
  SetKeyboardState(keys);
}

bool CtrlHeld() { return GetKeyState(VK_CONTROL) < 0; }

}  // namespace testhost
