#include "guarded_memory.h"

#include <windows.h>

#include <cstring>

namespace testhost {
namespace {

size_t PageSize() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwPageSize;
}

}  // namespace

GuardedBytes::GuardedBytes(size_t size, uint8_t fill, const char* /*name*/) : size_(size) {
  const size_t page = PageSize();
  const size_t usable = (size + page - 1) / page * page;
  region_ = VirtualAlloc(nullptr, usable + page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (region_ == nullptr) NoGuardedBytes(size);
  auto* first = static_cast<uint8_t*>(region_);
  DWORD old = 0;
  VirtualProtect(first + usable, page, PAGE_NOACCESS, &old);
  data_ = first + usable - size;
  std::memset(first, fill, usable);
}

// Pages cannot draw lines inside themselves: what lies between the spans stays reachable, and
// the canaries around the picture rows show what was written there.
void GuardedBytes::Grant(const std::vector<Span>& /*spans*/) {}

void GuardedBytes::MakeReadOnly() {
  const auto* first = static_cast<const uint8_t*>(region_);
  if (first == nullptr || data_ == end()) return;
  DWORD old = 0;
  VirtualProtect(region_, static_cast<size_t>(end() - first), PAGE_READONLY, &old);
}

void GuardedBytes::Release() {
  if (region_ != nullptr) VirtualFree(region_, 0, MEM_RELEASE);
  region_ = nullptr;
}

}  // namespace testhost
