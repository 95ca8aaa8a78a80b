/*
 * Runs a 32-bit x86 DLL inside a Unicorn engine whose guest addresses equal host addresses below 4
 * GiB. The image, stack, stub page and caller-given regions are allocated low and mapped with
 * uc_mem_map_ptr at their own address, so host code reads guest memory by casting an address to a
 * pointer. Load reads and lays out the PE, maps its pages, binds its imports to stubs that run
 * `int 0x80` and reach native lambdas through OnInterrupt, then runs DllMain. Every call goes
 * through Run, which builds a C frame returning to a stop address and afterwards checks the stack
 * pointer, the callee-saved registers and the direction flag. Memory hooks test each access
 * against a sorted interval list that is rebuilt whenever the stack limit or a region changes;
 * violations and failures pile up until taken.
 */
#include "emu/plugin_machine.h"

#include <sys/mman.h>
#include <unicorn/unicorn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "emu/pe_image.h"

namespace emu {
namespace {

constexpr uint32_t kPage = 4096;
// 4 GiB, the first address a 32-bit guest cannot name; every host block shared with the guest must
// lie below it.
constexpr uint64_t kLowLimit = uint64_t{1} << 32;
// 256 KiB of stack, allocated and mapped once in Start and reused by every call.
constexpr uint32_t kStackBytes = 256u << 10;
// The vector of the stubs' `int`: any other interrupt is a processor exception of the plug-in.
constexpr uint32_t kServiceVector = 0x80;
// Each stub takes 16 bytes of the stub page. Slot 0 at stubBase is the stop address, so natives
// take slots 1 to 255; AddNative aborts at slot 256.
constexpr uint32_t kStubSlot = 16;
// Callee-saved registers on entry: ebx, esi, edi, ebp. Odd values that no pointer takes.
constexpr uc_x86_reg kSavedRegisters[] = {UC_X86_REG_EBX, UC_X86_REG_ESI, UC_X86_REG_EDI,
                                          UC_X86_REG_EBP};
// Same order as kSavedRegisters and kCanaries, so index i names the register in failure messages.
constexpr const char* kSavedNames[] = {"ebx", "esi", "edi", "ebp"};
// Run loads kCanaries[i] into kSavedRegisters[i] before each call and reports any register that
// differs on return.
constexpr uint32_t kCanaries[] = {0xB0B0B0B1u, 0x51515153u, 0xD1D1D1D5u, 0xEBEBEBE7u};
// EFLAGS bit 10 is DF. Run fails a call that returns with it set.
constexpr uint32_t kDirectionFlag = 1u << 10;
// A call that runs this many instructions has lost its way: the largest picture of the tests
// is copied in a few million, and a table of the largest size VirtualAlloc grants is filled
// in a few billion.
constexpr uint64_t kInstructionLimit = uint64_t{1} << 33;
// Distinct bad accesses kept for one call; a broken loop would otherwise report every pixel.
constexpr size_t kViolationsPerCall = 64;
// What a 32-bit process could hope to get from VirtualAlloc in one piece.
constexpr uint32_t kLargestAllocation = 1u << 30;

// Win32 values that VirtualAlloc, VirtualFree and GetKeyState compare their arguments against;
// only these forms are accepted.
constexpr uint32_t kMemCommit = 0x1000;
constexpr uint32_t kMemRelease = 0x8000;
constexpr uint32_t kPageReadWrite = 0x04;
constexpr uint32_t kVkControl = 0x11;
// wsprintfA writes at most this many bytes, its terminating NUL included.
constexpr size_t kWsprintfLimit = 1024;

// Both round to 4096 in 64-bit arithmetic. PageDown(4097) is 4096, PageUp(4097) is 8192, and
// PageUp(4096) stays 4096.
uint64_t PageDown(uint64_t address) { return address / kPage * kPage; }
uint64_t PageUp(uint64_t address) { return (address + kPage - 1) / kPage * kPage; }

// Zero-padded to at least eight hex digits, so 0xabcd prints as 0x0000abcd; wider values print in
// full.
std::string Hex(uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%08llx", static_cast<unsigned long long>(value));
  return text;
}

// One conversion of wsprintfA's, which the C library's knows in the same form.
template <typename T>
std::string Formatted(const std::string& conversion, T value) {
  // A null buffer makes snprintf return only the length it would write. A negative result (an
  // encoding error) and an empty output both give an empty string.
  const int length = std::snprintf(nullptr, 0, conversion.c_str(), value);
  if (length <= 0) return {};
  // Widths beyond what wsprintfA writes at all are cut at once.
  const size_t kept = std::min(static_cast<size_t>(length), kWsprintfLimit);
  // One byte more for the NUL that snprintf always writes, which resize then drops. With a length
  // of 2000, kept is 1024, the buffer is 1025, and the first 1024 characters survive.
  std::string text(kept + 1, '\0');
  std::snprintf(text.data(), text.size(), conversion.c_str(), value);
  text.resize(kept);
  return text;
}

// Pages hold what any span of theirs allows; the checker then holds each byte to its span.
uint32_t Permissions(uint8_t access) {
  // Read is always granted, even when every span is kNone, so a forbidden read reaches the access
  // hook and is reported instead of stopping the call as a page fault.
  uint32_t permissions = UC_PROT_READ;
  if ((access & kWrite) != 0) permissions |= UC_PROT_WRITE;
  if ((access & kExecute) != 0) permissions |= UC_PROT_EXEC;
  return permissions;
}

// Bytes of the emulated space with the same access and the same name in reports.
struct Interval {
  // Half-open: Find treats an address equal to end as outside.
  uint32_t begin;
  uint32_t end;
  // kRead and kWrite bits. Execution is governed by the page permissions alone.
  uint8_t access;
  const std::string* name;  // owned by the machine or by a region
};

// Interval::name points at these, so they must outlive every interval list.
const std::string kStackName = "stack";
const std::string kAboveArgumentsName = "stack above the arguments";
const std::string kStubsName = "system function stubs";

// A block handed to the plug-in. Its mapping covers whole pages, while its spans may cover only
// part of them; Rebuild fills the rest with kNone intervals under the same name.
struct Region {
  std::string name;
  uint32_t mapBegin = 0;  // whole pages
  uint32_t mapEnd = 0;
  std::vector<Span> spans;
  // Unicorn protection of the whole mapping: the union of its spans' access, as Permissions
  // computes it.
  uint32_t permissions = 0;
};

// A function of this process that the plug-in reaches through a stub.
struct Native {
  std::string name;
  // OnInterrupt refuses the call unless this many words plus the return address lie below
  // stackTop.
  int argCount = 0;      // words the stub's caller must have pushed
  // Written into the stub as `ret imm16`. Zero gives a plain `ret`, leaving the arguments to the
  // caller.
  uint32_t removes = 0;  // bytes of arguments the stub's `ret` removes
  // The words above the return address, `available` of them on the stack.
  std::function<uint32_t(const uint32_t* args, size_t available)> function;
};

}  // namespace

// Everything behind a machine. Outside the class, so that the emulator's hooks reach it.
namespace machine {

// Owns the engine and every low block it maps. Hooks receive a pointer to it as user data.
struct Machine {
  uc_engine* uc = nullptr;
  std::vector<uc_hook> hooks;
  std::string moduleName;
  PeImage pe;
  // Host pointer to the laid-out image; its address equals imageBase.
  uint8_t* image = nullptr;
  uint32_t imageBase = 0;
  uint8_t* stack = nullptr;
  uint32_t stackBase = 0;
  uint32_t stackTop = 0;
  // Bytes from here to stackTop form a kNone interval, so a plug-in that reads above its arguments
  // is reported.
  uint32_t stackLimit = 0;  // first byte above the current call's arguments
  uint8_t* stubs = nullptr;
  uint32_t stubBase = 0;
  // Equal to stubBase. Run pushes it as the return address and tells uc_emu_start to stop on
  // reaching it.
  uint32_t stopAddress = 0;
  std::vector<Native> natives;  // stub slot i + 1; slot 0 is the stop address
  // Keyed by ids from nextRegion, which starts at 1 and only grows, so a removed id is never
  // reused and -1 can mean failure.
  std::map<int, Region> regions;
  int nextRegion = 1;
  struct Allocation {
    void* memory;
    size_t bytes;
    int region;
  };
  // VirtualFree looks blocks up here by their exact start address.
  std::map<uint32_t, Allocation> allocations;  // by address, from VirtualAlloc
  // A page-crossing read that the engine is expected to repeat as two aligned reads, which
  // OnAccess then skips.
  struct SplitRead {
    uint64_t first = 0;  // address of the lower of the two aligned reads
    int size = 0;
    int left = 0;  // of them still to come
  };
  SplitRead split;
  // Set by OnCode before each instruction, because the engine's eip can lag behind during loads
  // and stores.
  uint32_t lastInstruction = 0;
  // A deque keeps references to earlier elements valid across push_back, which the name pointers
  // in moduleIntervals rely on; a vector could move them on growth.
  std::deque<std::string> moduleNames;  // stable, for moduleIntervals
  std::vector<Interval> moduleIntervals;
  // Sorted by begin. lastHit indexes the interval found last, a shortcut for Find and OnAccess;
  // Rebuild resets it.
  std::vector<Interval> intervals;  // sorted; every mapped byte lies in one
  size_t lastHit = 0;
  // GetKeyState reports the control key as down while this is set.
  bool ctrlHeld = false;
  Processor processor = Processor::kPlain;

  // The call under way.
  std::string callback = "load";
  // Lets Report charge accesses made by a native function to the plug-in instruction that called
  // it.
  uint32_t nativeReturn = 0;  // return address of the stub running, 0 outside stubs
  // Cleared by Run. Once set, further Fail calls are dropped and the hooks stop the engine.
  bool failed = false;
  uint64_t instructions = 0;
  // Violations added during this call, capped at kViolationsPerCall by Report.
  size_t callViolations = 0;
  std::vector<Violation> violations;
  std::vector<CallFailure> failures;

  ~Machine();
  bool Start(std::string& error);
  uint32_t Reg(uc_x86_reg reg) const;
  void SetReg(uc_x86_reg reg, uint32_t value);
  std::string Where(uint32_t eip) const;
  uint32_t Offset(uint32_t eip) const;
  void Fail(std::string what);

  const Interval* Find(uint64_t address);
  bool Check(uint32_t address, uint32_t size, bool write, uint32_t eip);
  void Report(uint32_t address, uint32_t size, bool write, const std::string& region, uint32_t eip);
  void LayOutModule();
  void Rebuild();
  void SetStackLimit(uint32_t limit);

  bool MapPages(uint32_t begin, uint32_t end, uint32_t permissions, std::string& error);
  int AddRegion(std::string name, uint32_t begin, uint32_t end, std::vector<Span> spans,
                std::string& error);
  void RemoveRegion(int id);

  uint32_t AddNative(Native native);
  bool BindImports(std::string& error);
  uint32_t Run(const std::string& name, uint32_t address, const uint32_t* args, size_t count,
               uint32_t calleeRemoves);

  // The plug-in's memory as a system function touches it on its behalf: checked like the
  // plug-in's own accesses, and an unmapped byte stops the call.
  std::optional<std::string> ReadString(uint32_t address);
  bool WriteBytes(uint32_t address, const std::string& bytes);

  uint32_t VirtualAlloc(const uint32_t* args);
  uint32_t VirtualFree(const uint32_t* args);
  uint32_t Wsprintf(const uint32_t* args, size_t available);
};

}  // namespace machine

// The public class's hidden state is exactly the machine, so hooks and interface methods share one
// object.
struct PluginMachine::State : machine::Machine {};

// --- Low memory --------------------------------------------------------------------------

namespace {

// Freed blocks kept for the next allocation of the same size. Tests hand the plug-in fresh
// buffers for every call, and mapping, faulting in and unmapping pages would cost more than
// the calls themselves.
struct LowCache {
  std::mutex mutex;
  std::multimap<uint64_t, void*> blocks;  // by size
  // Total bytes cached across all sizes, held under kCacheLimit.
  uint64_t bytes = 0;
};
// Only blocks of up to 1 MiB are cached, and at most 64 MiB of them in all; larger blocks are
// always mapped and unmapped.
constexpr uint64_t kCachedBlockLimit = uint64_t{1} << 20;
constexpr uint64_t kCacheLimit = uint64_t{64} << 20;

LowCache& Cache() {
  // The cache is looked up under its mutex, so threads with machines of their own may share it.
  static LowCache* cache = new LowCache;  // never destroyed: FreeLow may run at exit
  return *cache;
}

// Returns nullptr when no room below 4 GiB is found. A fresh anonymous mapping is zero-filled.
void* MapLow(uint64_t size) {
  constexpr int kProtection = PROT_READ | PROT_WRITE;
#ifdef MAP_32BIT
  void* memory = mmap(nullptr, size, kProtection, MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0);
  if (memory != MAP_FAILED) return memory;
#endif
  // MAP_32BIT stops at 2 GiB and is x86-64 only: look for room below 4 GiB by address.
  for (uint64_t hint = 0x10000000; hint + size <= kLowLimit; hint += 0x1000000) {
    void* want = reinterpret_cast<void*>(static_cast<uintptr_t>(hint));
    void* got =
        mmap(want, size, kProtection, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    if (got == want) return got;
    // Kernels before 4.17 take the flag for a hint and may place the mapping elsewhere.
    if (got != MAP_FAILED) munmap(got, size);
  }
  return nullptr;
}

}  // namespace

// Rounds to whole pages, at least one. A zero-byte request therefore gets 4096 bytes, and 4 GiB or
// more is refused.
void* AllocateLow(size_t bytes) {
  const uint64_t size = PageUp(std::max<size_t>(bytes, 1));
  if (size >= kLowLimit) return nullptr;
  if (size <= kCachedBlockLimit) {
    LowCache& cache = Cache();
    const std::lock_guard<std::mutex> lock(cache.mutex);
    // Only a block of exactly the rounded size is reused; an 8 KiB cached block does not serve a 4
    // KiB request.
    const auto found = cache.blocks.find(size);
    if (found != cache.blocks.end()) {
      void* memory = found->second;
      cache.blocks.erase(found);
      cache.bytes -= size;
      // Recycled blocks are cleared, so every allocation reads as zero, as fresh pages do.
      std::memset(memory, 0, size);
      return memory;
    }
  }
  return MapLow(size);
}

// Rounds bytes as AllocateLow does, so the caller passes the size it asked for. A null base is
// ignored.
void FreeLow(void* base, size_t bytes) {
  if (base == nullptr) return;
  const uint64_t size = PageUp(std::max<size_t>(bytes, 1));
  if (size <= kCachedBlockLimit) {
    LowCache& cache = Cache();
    const std::lock_guard<std::mutex> lock(cache.mutex);
    // A block that would take the cache past 64 MiB is unmapped instead.
    if (cache.bytes + size <= kCacheLimit) {
      cache.blocks.emplace(size, base);
      cache.bytes += size;
      return;
    }
  }
  munmap(base, size);
}

// Aborts instead of truncating, since a truncated pointer would name other guest memory.
uint32_t GuestAddress(const void* pointer) {
  const auto address = reinterpret_cast<uintptr_t>(pointer);
  if (address >= kLowLimit) {
    std::fprintf(stderr, "emu: %p lies above 4 GiB, out of the plug-in's reach\n", pointer);
    std::abort();
  }
  return static_cast<uint32_t>(address);
}

// For example: "DllMain: write of 4 bytes at 0x00401000 (stack above the arguments) by the
// instruction at module offset 0x00001234".
std::string Violation::ToString() const {
  return callback + ": " + (write ? "write" : "read") + " of " + std::to_string(size) + " byte" +
         (size == 1 ? "" : "s") + " at " + Hex(address) + " (" + region +
         ") by the instruction at module offset " + Hex(instruction);
}

// --- The checker ------------------------------------------------------------------------

const Interval* machine::Machine::Find(uint64_t address) {
  // Tries the interval found last, then binary-searches for the first interval beginning after the
  // address; only the one before it can hold the address. With [0x1000,0x2000) and
  // [0x3000,0x4000), 0x2800 lands on the first one, lies past its end, and gives null.
  if (lastHit < intervals.size() && address >= intervals[lastHit].begin &&
      address < intervals[lastHit].end)
    return &intervals[lastHit];
  auto after =
      std::upper_bound(intervals.begin(), intervals.end(), address,
                       [](uint64_t a, const Interval& interval) { return a < interval.begin; });
  if (after == intervals.begin()) return nullptr;
  const auto found = std::prev(after);
  if (address >= found->end) return nullptr;
  lastHit = static_cast<size_t>(found - intervals.begin());
  return &*found;
}

// Walks interval by interval, so an access that crosses a boundary needs every interval it touches
// to allow it. The first refusal reports the whole access once and returns false.
bool machine::Machine::Check(uint32_t address, uint32_t size, bool write, uint32_t eip) {
  const uint8_t need = write ? kWrite : kRead;
  const uint64_t end = uint64_t{address} + size;
  for (uint64_t at = address; at < end;) {
    const Interval* interval = Find(at);
    if (interval == nullptr) {
      Report(address, size, write, "unmapped", eip);
      return false;
    }
    if ((interval->access & need) == 0) {
      Report(address, size, write, *interval->name, eip);
      return false;
    }
    at = interval->end;
  }
  return true;
}

void machine::Machine::Report(uint32_t address, uint32_t size, bool write,
                              const std::string& region, uint32_t eip) {
  // Accesses made by a system function count against the plug-in's call of it.
  const uint32_t instruction = Offset(nativeReturn != 0 ? nativeReturn : eip);
  // Index of this call's first entry. Earlier calls' entries stay until TakeViolations, and the
  // min keeps it from going below zero if they were taken during the call.
  const size_t first = violations.size() - std::min(violations.size(), callViolations);
  for (size_t i = first; i < violations.size(); ++i) {
    const Violation& seen = violations[i];
    // Duplicates are matched by instruction, direction and region, not by address; a loop over a
    // whole buffer yields one entry per instruction.
    if (seen.instruction == instruction && seen.write == write && seen.region == region) return;
  }
  // The cap applies after the duplicate check, so a repeat never uses up a place.
  if (callViolations >= kViolationsPerCall) return;
  ++callViolations;
  violations.push_back({callback, address, size, write, region, instruction});
}

// Covers every byte of the image with one interval: headers read-only, gaps and the tail kNone,
// each section with its read and write flags. It also adds a kNone stub page, which catches data
// accesses there while instruction fetches still run the stubs. Load calls it once, after which
// moduleIntervals stays fixed.
void machine::Machine::LayOutModule() {
  const auto add = [&](uint32_t begin, uint32_t end, uint8_t access, std::string name) {
    // Empty or inverted ranges add nothing; a section starting right at the end of the headers
    // leaves no gap interval.
    if (end <= begin) return;
    moduleNames.push_back(std::move(name));
    moduleIntervals.push_back({imageBase + begin, imageBase + end, access, &moduleNames.back()});
  };
  add(0, pe.headersSize, kRead, moduleName + " headers");
  uint32_t cursor = pe.headersSize;
  for (const PeSection& section : pe.sections) {
    add(cursor, section.rva, kNone, moduleName + " between sections");
    const uint8_t access =
        static_cast<uint8_t>((section.readable ? kRead : 0) | (section.writable ? kWrite : 0));
    add(section.rva, section.rva + section.size, access, moduleName + " " + section.name);
    cursor = section.rva + section.size;
  }
  add(cursor, pe.imageSize, kNone, moduleName + " after its last section");
  moduleIntervals.push_back({stubBase, stubBase + kPage, kNone, &kStubsName});
}

// Rebuilds the list from the module layout, the stack split at stackLimit, and each region's spans
// clipped to its mapping, with kNone filling every gap. A span that overlaps an earlier one loses
// the overlap. With a mapping from 0x5000 to 0x7000 and spans [0x5100,0x5200) rw and
// [0x5180,0x8000) r, the result is [0x5000,0x5100) none, [0x5100,0x5200) rw and [0x5200,0x7000) r.
void machine::Machine::Rebuild() {
  intervals = moduleIntervals;
  intervals.push_back({stackBase, stackLimit, kReadWrite, &kStackName});
  intervals.push_back({stackLimit, stackTop, kNone, &kAboveArgumentsName});
  for (auto& [id, region] : regions) {
    // Sorts the region's own spans in place, so later reads of region.spans see them in order.
    std::sort(region.spans.begin(), region.spans.end(),
              [](const Span& a, const Span& b) { return a.begin < b.begin; });
    uint32_t at = region.mapBegin;
    for (const Span& span : region.spans) {
      const uint32_t begin = std::clamp(span.begin, at, region.mapEnd);
      const uint32_t end = std::clamp(span.end, begin, region.mapEnd);
      if (begin > at) intervals.push_back({at, begin, kNone, &region.name});
      if (end > begin) intervals.push_back({begin, end, span.access, &region.name});
      at = std::max(at, end);
    }
    if (region.mapEnd > at) intervals.push_back({at, region.mapEnd, kNone, &region.name});
  }
  std::sort(intervals.begin(), intervals.end(),
            [](const Interval& a, const Interval& b) { return a.begin < b.begin; });
  // Indices have changed, so the cached hit must not point into the old list.
  lastHit = 0;
}

void machine::Machine::SetStackLimit(uint32_t limit) {
  // Calls with the same argument count keep the limit and skip the rebuild.
  if (limit == stackLimit) return;
  stackLimit = limit;
  Rebuild();
}

// --- Hooks ------------------------------------------------------------------------------

namespace {

using State = machine::Machine;

void OnAccess(uc_engine* /*uc*/, uc_mem_type type, uint64_t address, int size, int64_t /*value*/,
              void* user) {
  // Runs on every data access. Fetches are a separate kind and do not arrive here.
  State& state = *static_cast<State*>(user);
  const bool write = type == UC_MEM_WRITE;
  // A read across a page boundary is carried out as two aligned reads of its size around it,
  // which reach this hook too, right after the read itself; their outer bytes were never read.
  State::SplitRead& split = state.split;
  if (split.left > 0) {
    // Only reads of the recorded size at the two aligned addresses count as the expected pair; any
    // other access drops the expectation.
    if (!write && size == split.size &&
        (address == split.first || address == split.first + static_cast<uint64_t>(size))) {
      --split.left;
      return;
    }
    split.left = 0;
  }
  const uint64_t end = address + static_cast<uint64_t>(size);
  // A 4-byte read at 0x1FFE ends at 0x2002, on the next page, so reads at 0x1FFC and 0x2000 are
  // expected. The read itself is still checked below.
  if (!write && size > 1 && address / kPage != (end - 1) / kPage)
    split = {address & ~static_cast<uint64_t>(size - 1), size, 2};
  const uint8_t need = write ? kWrite : kRead;
  if (state.lastHit < state.intervals.size()) {
    const Interval& last = state.intervals[state.lastHit];
    // Fast path: the last interval found holds the whole access and allows it. Anything else goes
    // through Check.
    if (address >= last.begin && end <= last.end && (last.access & need) != 0) return;
  }
  state.Check(static_cast<uint32_t>(address), static_cast<uint32_t>(size), write,
              state.lastInstruction);
}

bool OnInvalid(uc_engine* /*uc*/, uc_mem_type type, uint64_t address, int size, int64_t /*value*/,
               void* user) {
  State& state = *static_cast<State*>(user);
  const uint32_t eip = state.lastInstruction;
  const std::string bytes = std::to_string(size) + " byte" + (size == 1 ? "" : "s");
  switch (type) {
    case UC_MEM_FETCH_UNMAPPED:
    case UC_MEM_FETCH_PROT:
      // For a fetch, the faulting address is the jump target itself, so it is reported instead of
      // an instruction.
      state.Fail("jumped to " + Hex(address) + ", which holds no code");
      break;
    case UC_MEM_WRITE_PROT:
      state.Fail("write of " + bytes + " to read-only memory at " + Hex(address) + " by " +
                 state.Where(eip));
      break;
    case UC_MEM_READ_PROT:
      state.Fail("read of " + bytes + " from unreadable memory at " + Hex(address) + " by " +
                 state.Where(eip));
      break;
    default:
      state.Fail(std::string(type == UC_MEM_WRITE_UNMAPPED ? "write" : "read") + " of " + bytes +
                 " at unmapped " + Hex(address) + " by " + state.Where(eip));
      break;
  }
  return false;
}

// The emulator brings eip up to date only at some instructions, not at SSE loads and stores,
// so each instruction leaves its address for the reports; and a call that never returns is
// stopped by count.
void OnCode(uc_engine* uc, uint64_t address, uint32_t /*size*/, void* user) {
  State& state = *static_cast<State*>(user);
  state.lastInstruction = static_cast<uint32_t>(address);
  // The counter is reset by Run, so the limit applies to each call separately.
  if (++state.instructions <= kInstructionLimit) return;
  state.Fail("did not return within " + std::to_string(kInstructionLimit) + " instructions; at " +
             state.Where(state.lastInstruction));
  uc_emu_stop(uc);
}

// What the emulator's own processor answers to cpuid leaf 7, subleaf 0: eax, ebx, ecx, edx.
// Asked once, of an emulator of its own, so that a machine changes one bit of it and no more.
struct CpuidAnswer {
  // All zero when the probe engine could not run.
  uint32_t words[4] = {};
};

const CpuidAnswer& EmulatorLeaf7() {
  // A static local is initialized once, even with several threads. The probe runs the two-byte
  // cpuid at 0x1000 in a separate engine with eax 7 and ecx 0; any failed step leaves the answer
  // all zero.
  static const CpuidAnswer answer = [] {
    CpuidAnswer a;
    uc_engine* uc = nullptr;
    if (uc_open(UC_ARCH_X86, UC_MODE_32, &uc) != UC_ERR_OK) return a;
    constexpr uint64_t kCode = 0x1000;
    const uint8_t cpuid[] = {0x0F, 0xA2};
    uint32_t leaf = 7;
    uint32_t subleaf = 0;
    if (uc_mem_map(uc, kCode, kPage, UC_PROT_READ | UC_PROT_EXEC) == UC_ERR_OK &&
        uc_mem_write(uc, kCode, cpuid, sizeof cpuid) == UC_ERR_OK &&
        uc_reg_write(uc, UC_X86_REG_EAX, &leaf) == UC_ERR_OK &&
        uc_reg_write(uc, UC_X86_REG_ECX, &subleaf) == UC_ERR_OK &&
        uc_emu_start(uc, kCode, kCode + sizeof cpuid, 0, 0) == UC_ERR_OK) {
      const uc_x86_reg regs[] = {UC_X86_REG_EAX, UC_X86_REG_EBX, UC_X86_REG_ECX, UC_X86_REG_EDX};
      for (int i = 0; i < 4; ++i) uc_reg_read(uc, regs[i], &a.words[i]);
    }
    uc_close(uc);
    return a;
  }();
  return answer;
}

// Bit 9 of EBX in leaf 7 is ERMS.
constexpr uint32_t kErms = 1u << 9;  // leaf 7, EBX: fast string moves

// Leaf 7 as the chosen processor answers it; every other leaf as the emulator does.
int OnCpuid(uc_engine* /*uc*/, void* user) {
  State& state = *static_cast<State*>(user);
  // Returning 0 lets the engine run cpuid itself; returning 1 means the registers below replace
  // its result.
  if (state.Reg(UC_X86_REG_EAX) != 7 || state.Reg(UC_X86_REG_ECX) != 0) return 0;
  const CpuidAnswer& own = EmulatorLeaf7();
  const bool fast = state.processor == Processor::kFastStrings;
  state.SetReg(UC_X86_REG_EAX, own.words[0]);
  // The ERMS bit follows only the chosen processor: set for kFastStrings and cleared for every
  // other choice, whatever the engine reports.
  state.SetReg(UC_X86_REG_EBX, fast ? own.words[1] | kErms : own.words[1] & ~kErms);
  state.SetReg(UC_X86_REG_ECX, own.words[2]);
  state.SetReg(UC_X86_REG_EDX, own.words[3]);
  return 1;
}

void OnInterrupt(uc_engine* uc, uint32_t vector, void* user) {
  State& state = *static_cast<State*>(user);
  const uint32_t eip = state.Reg(UC_X86_REG_EIP);
  // The hook sees eip past the `int`, at the stub's `ret`.
  const uint32_t slot = (eip - state.stubBase) / kStubSlot;
  if (vector != kServiceVector || eip < state.stubBase || slot == 0 ||
      slot > state.natives.size() || (eip - state.stubBase) % kStubSlot != 2) {
    state.Fail("processor exception " + std::to_string(vector) + " at " + state.Where(eip));
    uc_emu_stop(uc);
    return;
  }
  const Native& native = state.natives[slot - 1];
  const uint32_t esp = state.Reg(UC_X86_REG_ESP);
  // The return address and argCount words must end at or below stackTop. For four arguments with
  // esp at stackTop-16, needed is stackTop+4, and the call fails.
  const uint64_t needed = uint64_t{esp} + 4 * (1 + static_cast<uint64_t>(native.argCount));
  if (esp < state.stackBase || needed > state.stackTop) {
    state.Fail(native.name + " called with the stack pointer at " + Hex(esp) +
               ", outside the stack");
    uc_emu_stop(uc);
    return;
  }
  // The stack is this process's memory at the same address: the words are read in place.
  const auto* words = reinterpret_cast<const uint32_t*>(static_cast<uintptr_t>(esp));
  // The word at esp is the return address into the plug-in that called the stub.
  state.nativeReturn = words[0];
  uint32_t result = 0;
  try {
    // available counts the words from the first argument up to stackTop: with esp at stackTop-40
    // it is 9. wsprintfA bounds its variadic reads with it. Exceptions are caught here so none
    // unwinds through the engine's C frames.
    result = native.function(words + 1, (state.stackTop - esp) / 4 - 1);
  } catch (const std::exception& e) {
    state.Fail(native.name + " threw: " + e.what());
  } catch (...) {
    state.Fail(native.name + " threw");
  }
  state.nativeReturn = 0;
  if (state.failed) {
    uc_emu_stop(uc);
    return;
  }
  // Execution resumes at the stub's `ret`, which pops the return address and removes `removes`
  // bytes.
  state.SetReg(UC_X86_REG_EAX, result);
}

}  // namespace

// --- Machine state ----------------------------------------------------------------------

machine::Machine::~Machine() {
  // The engine is closed before the memory it maps by pointer is freed. FreeLow ignores null, so a
  // machine that failed partway through Start or Load is torn down the same way.
  if (uc != nullptr) uc_close(uc);
  for (auto& [address, allocation] : allocations) FreeLow(allocation.memory, allocation.bytes);
  FreeLow(image, pe.imageSize);
  FreeLow(stack, kStackBytes);
  FreeLow(stubs, kPage);
}

uint32_t machine::Machine::Reg(uc_x86_reg reg) const {
  uint32_t value = 0;
  // A failed read leaves 0.
  uc_reg_read(uc, reg, &value);
  return value;
}

void machine::Machine::SetReg(uc_x86_reg reg, uint32_t value) { uc_reg_write(uc, reg, &value); }

// Module-relative. An eip below imageBase wraps modulo 2^32.
uint32_t machine::Machine::Offset(uint32_t eip) const { return eip - imageBase; }

std::string machine::Machine::Where(uint32_t eip) const {
  if (eip >= imageBase && eip - imageBase < pe.imageSize)
    return "module offset " + Hex(eip - imageBase);
  if (eip >= stubBase && eip - stubBase < kPage) {
    const uint32_t slot = (eip - stubBase) / kStubSlot;
    // Slot 0 is the stop address and has no name, so it falls through to the generic text.
    if (slot >= 1 && slot <= natives.size()) return "the stub of " + natives[slot - 1].name;
  }
  return Hex(eip) + ", outside the module";
}

void machine::Machine::Fail(std::string what) {
  // The first fault of a call is its cause; what follows from it adds nothing.
  if (failed) return;
  failed = true;
  // The callback name recorded is the one set by the latest Run, or "load" before any.
  failures.push_back({callback, std::move(what)});
}

bool machine::Machine::MapPages(uint32_t begin, uint32_t end, uint32_t permissions,
                                std::string& error) {
  if (end <= begin) return true;
  // The host pages at `begin` become the guest pages at `begin`, so host and engine share the same
  // bytes. begin and end must be page-aligned for the engine; an empty range succeeds without
  // mapping.
  const uc_err err = uc_mem_map_ptr(uc, begin, end - begin, permissions,
                                    reinterpret_cast<void*>(static_cast<uintptr_t>(begin)));
  if (err == UC_ERR_OK) return true;
  error = "cannot map " + Hex(begin) + ".." + Hex(end) + ": " + uc_strerror(err);
  return false;
}

// Must run before AddNative or Run: it creates the engine, the hooks, the stack and the stub page.
// On failure, error says which step failed and the destructor frees whatever was allocated.
bool machine::Machine::Start(std::string& error) {
  uc_err err = uc_open(UC_ARCH_X86, UC_MODE_32, &uc);
  if (err != UC_ERR_OK) {
    uc = nullptr;
    error = std::string("cannot start the emulator: ") + uc_strerror(err);
    return false;
  }
  // SSE as the system enables it for every process: without OSFXSR the SSE2 row copy faults.
  uint64_t cr4 = 0;
  uc_reg_read(uc, UC_X86_REG_CR4, &cr4);
  cr4 |= 0x600;  // OSFXSR, OSXMMEXCPT
  uc_reg_write(uc, UC_X86_REG_CR4, &cr4);

  const auto hook = [&](int type, void* function) {
    uc_hook handle;
    // begin 1 and end 0 make the engine apply the hook at every address.
    if (uc_hook_add(uc, &handle, type, function, this, 1, 0) != UC_ERR_OK) return false;
    hooks.push_back(handle);
    return true;
  };
  if (!hook(UC_HOOK_MEM_READ | UC_HOOK_MEM_WRITE, reinterpret_cast<void*>(OnAccess)) ||
      !hook(UC_HOOK_MEM_INVALID, reinterpret_cast<void*>(OnInvalid)) ||
      !hook(UC_HOOK_CODE, reinterpret_cast<void*>(OnCode)) ||
      !hook(UC_HOOK_INTR, reinterpret_cast<void*>(OnInterrupt))) {
    error = "cannot hook the emulator";
    return false;
  }
  uc_hook cpuidHook;
  if (uc_hook_add(uc, &cpuidHook, UC_HOOK_INSN, reinterpret_cast<void*>(OnCpuid), this, 1, 0,
                  UC_X86_INS_CPUID) != UC_ERR_OK) {
    error = "cannot hook the emulator's cpuid";
    return false;
  }
  hooks.push_back(cpuidHook);

  stack = static_cast<uint8_t*>(AllocateLow(kStackBytes));
  stubs = static_cast<uint8_t*>(AllocateLow(kPage));
  if (stack == nullptr || stubs == nullptr) {
    error = "no low memory for the stack";
    return false;
  }
  stackBase = GuestAddress(stack);
  stackTop = stackBase + kStackBytes;
  stackLimit = stackTop;
  stubBase = GuestAddress(stubs);
  stopAddress = stubBase;
  // Only slot 0 holds a byte now; AddNative fills the other slots.
  stubs[0] = 0xF4;  // hlt: never run, the emulator stops before it
  // The stub page is read and execute in the engine. The stubs are written through the host
  // pointer.
  return MapPages(stackBase, stackTop, UC_PROT_READ | UC_PROT_WRITE, error) &&
         MapPages(stubBase, stubBase + kPage, UC_PROT_READ | UC_PROT_EXEC, error);
}

uint32_t machine::Machine::AddNative(Native native) {
  const size_t slot = natives.size() + 1;
  // Slot 256 would start past the page.
  if (slot >= kPage / kStubSlot) {
    std::fprintf(stderr, "emu: no room for the stub of %s\n", native.name.c_str());
    std::abort();
  }
  uint8_t* code = stubs + slot * kStubSlot;
  code[0] = 0xCD;  // int kServiceVector
  code[1] = static_cast<uint8_t>(kServiceVector);
  if (native.removes == 0) {
    code[2] = 0xC3;  // ret
  } else {
    // For VirtualAlloc's 16 bytes, the stub is CD 80 C2 10 00: `int 0x80; ret 16`.
    code[2] = 0xC2;  // ret imm16
    code[3] = static_cast<uint8_t>(native.removes);
    code[4] = static_cast<uint8_t>(native.removes >> 8);
  }
  natives.push_back(std::move(native));
  // Stubs added after the first call must not run from translations of the empty slot.
  uc_ctl_remove_cache(uc, uint64_t{stubBase}, uint64_t{stubBase} + kPage);
  return stubBase + static_cast<uint32_t>(slot) * kStubSlot;
}

// Maps the page-rounded range with the union of the spans' access. A failed map, such as one
// overlapping an existing mapping, returns -1 with error set and adds nothing.
int machine::Machine::AddRegion(std::string name, uint32_t begin, uint32_t end,
                                std::vector<Span> spans, std::string& error) {
  Region region;
  region.name = std::move(name);
  region.mapBegin = static_cast<uint32_t>(PageDown(begin));
  region.mapEnd = static_cast<uint32_t>(PageUp(end));
  region.spans = std::move(spans);
  uint8_t access = kNone;
  for (const Span& span : region.spans) access = static_cast<uint8_t>(access | span.access);
  region.permissions = Permissions(access);
  if (!MapPages(region.mapBegin, region.mapEnd, region.permissions, error)) return -1;
  const int id = nextRegion++;
  regions.emplace(id, std::move(region));
  Rebuild();
  return id;
}

// An unknown id is ignored. The host memory is left alone; VirtualFree frees its own blocks after
// this.
void machine::Machine::RemoveRegion(int id) {
  const auto found = regions.find(id);
  if (found == regions.end()) return;
  const Region& region = found->second;
  if (region.mapEnd > region.mapBegin)
    uc_mem_unmap(uc, region.mapBegin, region.mapEnd - region.mapBegin);
  regions.erase(found);
  Rebuild();
}

// --- System functions -------------------------------------------------------------------

std::optional<std::string> machine::Machine::ReadString(uint32_t address) {
  std::string text;
  // One byte at a time up to the NUL, with no length bound. A forbidden but mapped byte is
  // reported and still read; an unmapped byte or one past 4 GiB fails the call.
  for (uint64_t at = address;; ++at) {
    if (at >= kLowLimit || Find(at) == nullptr) {
      Check(static_cast<uint32_t>(at), 1, false, 0);
      Fail("a system function read unmapped " + Hex(at) + " for the string at " + Hex(address));
      return std::nullopt;
    }
    Check(static_cast<uint32_t>(at), 1, false, 0);
    const char c = *reinterpret_cast<const char*>(static_cast<uintptr_t>(at));
    if (c == '\0') return text;
    text += c;
  }
}

bool machine::Machine::WriteBytes(uint32_t address, const std::string& bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    const uint64_t at = uint64_t{address} + i;
    if (at >= kLowLimit || Find(at) == nullptr) {
      Check(static_cast<uint32_t>(at), 1, true, 0);
      Fail("a system function wrote to unmapped " + Hex(at));
      return false;
    }
    // A forbidden write is reported, yet the byte is still written; only an unmapped byte stops
    // the writing.
    Check(static_cast<uint32_t>(at), 1, true, 0);
    *reinterpret_cast<char*>(static_cast<uintptr_t>(at)) = bytes[i];
  }
  return true;
}

uint32_t machine::Machine::VirtualAlloc(const uint32_t* args) {
  const uint32_t address = args[0];
  const uint32_t bytes = args[1];
  const uint32_t type = args[2];
  const uint32_t protection = args[3];
  // Only the form VirtualAlloc(NULL, n, MEM_COMMIT, PAGE_READWRITE) is served; any other form
  // fails the whole call.
  if (address != 0 || type != kMemCommit || protection != kPageReadWrite) {
    Fail("VirtualAlloc(" + Hex(address) + ", " + std::to_string(bytes) + ", " + Hex(type) + ", " +
         Hex(protection) + "): not a fresh block of committed read-write pages");
    return 0;
  }
  // A size of 0 or above 1 GiB returns NULL without failing the call, so the plug-in sees an
  // ordinary allocation failure.
  if (bytes == 0 || bytes > kLargestAllocation) return 0;
  void* memory = AllocateLow(bytes);
  if (memory == nullptr) return 0;
  const uint32_t begin = GuestAddress(memory);
  std::string error;
  // One read-write span of exactly the requested size; the rest of the last page is kNone. 5000
  // bytes map 8192, and the last 3192 bytes are reported when touched.
  const int region = AddRegion("VirtualAlloc block", begin, begin + bytes,
                               {{begin, begin + bytes, kReadWrite}}, error);
  if (region < 0) {
    FreeLow(memory, bytes);
    return 0;
  }
  allocations.emplace(begin, Allocation{memory, bytes, region});
  return begin;
}

uint32_t machine::Machine::VirtualFree(const uint32_t* args) {
  // Only VirtualFree(start, 0, MEM_RELEASE) on the exact start of a live block is accepted.
  const auto found = allocations.find(args[0]);
  if (found == allocations.end() || args[1] != 0 || args[2] != kMemRelease) {
    Fail("VirtualFree(" + Hex(args[0]) + ", " + std::to_string(args[1]) + ", " + Hex(args[2]) +
         "): not the release of a whole block from VirtualAlloc");
    return 0;
  }
  RemoveRegion(found->second.region);
  FreeLow(found->second.memory, found->second.bytes);
  allocations.erase(found);
  return 1;
}

uint32_t machine::Machine::Wsprintf(const uint32_t* args, size_t available) {
  // args[0] is the output buffer and args[1] the format. Conversions consume words from args[2] up
  // to available. The result is the length written without its NUL, or 0 when the call fails.
  const std::optional<std::string> format = ReadString(args[1]);
  if (!format) return 0;
  std::string out;
  size_t next = 2;
  const auto argument = [&]() -> std::optional<uint32_t> {
    if (next < available) return args[next++];
    Fail("wsprintfA reads an argument above the top of the stack");
    return std::nullopt;
  };
  for (size_t i = 0; i < format->size(); ++i) {
    if ((*format)[i] != '%') {
      out += (*format)[i];
      continue;
    }
    // %[-][#][0][width][.precision][h|l]type, the forms wsprintfA knows without the wide ones.
    const size_t start = i++;
    std::string conversion = "%";
    while (i < format->size() && std::strchr("-#0", (*format)[i]) != nullptr)
      conversion += (*format)[i++];
    while (i < format->size() && (*format)[i] >= '0' && (*format)[i] <= '9')
      conversion += (*format)[i++];
    if (i < format->size() && (*format)[i] == '.') {
      conversion += (*format)[i++];
      while (i < format->size() && (*format)[i] >= '0' && (*format)[i] <= '9')
        conversion += (*format)[i++];
    }
    // h and l are dropped, since every argument arrives as one 32-bit word.
    if (i < format->size() && ((*format)[i] == 'h' || (*format)[i] == 'l')) ++i;
    const char type = i < format->size() ? (*format)[i] : '\0';
    if (type == '%') {
      out += '%';
      continue;
    }
    // A conversion such as %f or %p fails the whole call, as does a % at the end of the format.
    if (type == '\0' || std::strchr("diuxXcs", type) == nullptr) {
      Fail("wsprintfA format \"" + format->substr(start, i - start + 1) + "\" is not supported");
      return 0;
    }
    const std::optional<uint32_t> value = argument();
    if (!value) return 0;
    // %i reaches snprintf as %d.
    conversion += type == 'i' ? 'd' : type;
    if (type == 'd' || type == 'i') {
      // The word is taken as signed: 0xFFFFFFFF prints -1 here, while %u prints it as 4294967295
      // and %x as ffffffff.
      out += Formatted(conversion, static_cast<int32_t>(*value));
    } else if (type == 'c') {
      // %c uses only the low byte of its word.
      out += Formatted(conversion, static_cast<int>(*value & 0xFF));
    } else if (type == 's') {
      const std::optional<std::string> text =
          *value == 0 ? std::optional<std::string>("(null)") : ReadString(*value);
      if (!text) return 0;
      out += Formatted(conversion, text->c_str());
    } else {
      out += Formatted(conversion, *value);
    }
  }
  // At most 1023 characters are kept before the NUL; an output of 1500 characters returns 1023.
  if (out.size() > kWsprintfLimit - 1) out.resize(kWsprintfLimit - 1);
  const uint32_t length = static_cast<uint32_t>(out.size());
  out += '\0';
  return WriteBytes(args[0], out) ? length : 0;
}

// Each import must match one of the five bindings by DLL and function name. Each match, duplicates
// included, gets a stub of its own, whose address goes into its import-table word. Every import
// without a match is gathered into a single error.
bool machine::Machine::BindImports(std::string& error) {
  struct Binding {
    const char* dll;
    const char* function;
    int argCount;
    uint32_t removes;
    std::function<uint32_t(const uint32_t*, size_t)> run;
  };
  const Binding bindings[] = {
      {"KERNEL32.DLL", "VirtualAlloc", 4, 16,
       [this](const uint32_t* a, size_t) { return VirtualAlloc(a); }},
      {"KERNEL32.DLL", "VirtualFree", 3, 12,
       [this](const uint32_t* a, size_t) { return VirtualFree(a); }},
      {"KERNEL32.DLL", "lstrlenA", 1, 4,
       [this](const uint32_t* a, size_t) -> uint32_t {
         if (a[0] == 0) return 0;
         const std::optional<std::string> text = ReadString(a[0]);
         return text ? static_cast<uint32_t>(text->size()) : 0;
       }},
      {"USER32.DLL", "wsprintfA", 2, 0,
       [this](const uint32_t* a, size_t available) { return Wsprintf(a, available); }},
      {"USER32.DLL", "GetKeyState", 1, 4,
       [this](const uint32_t* a, size_t) -> uint32_t {
         // The high bit of the 16-bit result is set for VK_CONTROL while ctrlHeld is true; every
         // other key reads as up.
         return a[0] == kVkControl && ctrlHeld ? 0xFF80u : 0u;
       }},
  };
  std::string unknown;
  for (const PeImport& import : pe.imports) {
    const Binding* binding = nullptr;
    for (const Binding& b : bindings)
      if (import.dll == b.dll && import.function == b.function) binding = &b;
    if (binding == nullptr) {
      unknown += (unknown.empty() ? "" : ", ") + import.dll + "!" + import.function;
      continue;
    }
    const uint32_t stub = AddNative(
        {import.dll + "!" + import.function, binding->argCount, binding->removes, binding->run});
    // Written through the host pointer, so the page's engine protection does not matter.
    std::memcpy(image + import.slotRva, &stub, 4);
  }
  if (unknown.empty()) return true;
  error = moduleName + " imports " + unknown +
          ", beyond the five system functions it may use (KERNEL32.DLL VirtualAlloc, "
          "VirtualFree, lstrlenA; USER32.DLL wsprintfA, GetKeyState)";
  return false;
}

// Runs one call and returns its eax, or 0 when it fails. Every failure is recorded in failures
// under `name`.
uint32_t machine::Machine::Run(const std::string& name, uint32_t address, const uint32_t* args,
                               size_t count, uint32_t calleeRemoves) {
  callback = name;
  failed = false;
  instructions = 0;
  callViolations = 0;
  split.left = 0;
  // Arguments start on a 16-byte line, as a compiler's caller would leave them.
  const uint32_t argsAt = (stackTop - 64 - 4 * static_cast<uint32_t>(count)) & ~uint32_t{15};
  SetStackLimit(argsAt + 4 * static_cast<uint32_t>(count));
  if (count > 0) std::memcpy(stack + (argsAt - stackBase), args, 4 * count);
  std::memcpy(stack + (argsAt - 4 - stackBase), &stopAddress, 4);
  SetReg(UC_X86_REG_ESP, argsAt - 4);
  for (size_t i = 0; i < std::size(kSavedRegisters); ++i) SetReg(kSavedRegisters[i], kCanaries[i]);
  // Scratch registers start at 0xCCCCCCCC. EFLAGS 0x202 holds IF and the reserved bit 1, with DF
  // clear.
  SetReg(UC_X86_REG_EAX, 0xCCCCCCCCu);
  SetReg(UC_X86_REG_ECX, 0xCCCCCCCCu);
  SetReg(UC_X86_REG_EDX, 0xCCCCCCCCu);
  SetReg(UC_X86_REG_EFLAGS, 0x202);

  // Stops when eip reaches stopAddress, with no timeout and no instruction count.
  const uc_err err = uc_emu_start(uc, address, stopAddress, 0, 0);
  const uint32_t eip = Reg(UC_X86_REG_EIP);
  // A fault already recorded by a hook comes first; the engine's error code follows from it.
  if (failed) return 0;
  if (err != UC_ERR_OK) {
    Fail(std::string(uc_strerror(err)) + " at " + Where(eip));
    return 0;
  }
  if (eip != stopAddress) {
    Fail("stopped at " + Where(eip) + " without returning");
    return 0;
  }
  const uint32_t esp = Reg(UC_X86_REG_ESP);
  // After `ret` pops the return address, esp should be argsAt plus the bytes the callee is meant
  // to remove: 0 for plug-in callbacks, 12 for DllMain.
  const uint32_t expected = argsAt + calleeRemoves;
  if (esp != expected) {
    const int64_t off = int64_t{esp} - int64_t{expected};
    // A callee ending in `ret 8` on three arguments gives an offset of 8, which is within the
    // arguments, so it is named as the wrong calling convention.
    if (calleeRemoves == 0 && off > 0 && off <= 4 * static_cast<int64_t>(count))
      Fail("callee removed " + std::to_string(off) +
           " bytes of arguments: not the C calling convention");
    else
      Fail("stack pointer " + std::to_string(off) + " bytes off on return");
  }
  for (size_t i = 0; i < std::size(kSavedRegisters); ++i) {
    const uint32_t value = Reg(kSavedRegisters[i]);
    if (value != kCanaries[i])
      Fail(std::string("callee-saved ") + kSavedNames[i] + " clobbered (" + Hex(kCanaries[i]) +
           " became " + Hex(value) + ")");
  }
  if ((Reg(UC_X86_REG_EFLAGS) & kDirectionFlag) != 0) Fail("direction flag left set");
  // Checks after the return can still fail the call, which then returns 0 instead of eax.
  return failed ? 0 : Reg(UC_X86_REG_EAX);
}

// --- The interface ----------------------------------------------------------------------

PluginMachine::PluginMachine() : state_(std::make_unique<State>()) {}
PluginMachine::~PluginMachine() = default;

// Order matters: the headers give the image size, Start creates the engine and the stub page that
// BindImports needs, and Rebuild must come before DllMain runs. Any failure returns nullptr with
// error set, and the machine frees what it had.
std::unique_ptr<PluginMachine> PluginMachine::Load(const std::string& path, std::string& error,
                                                   Processor processor) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path;
    return nullptr;
  }
  const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
  std::unique_ptr<PluginMachine> machine(new PluginMachine());
  State& s = *machine->state_;
  const size_t slash = path.find_last_of('/');
  // The name used in reports is the file name after the last '/'.
  s.moduleName = slash == std::string::npos ? path : path.substr(slash + 1);
  if (!ReadPeHeaders(file, s.pe, error)) {
    error = path + ": " + error;
    return nullptr;
  }
  s.processor = processor;
  if (!s.Start(error)) return nullptr;
  s.image = static_cast<uint8_t*>(AllocateLow(s.pe.imageSize));
  if (s.image == nullptr) {
    error = "no low memory for the image";
    return nullptr;
  }
  s.imageBase = GuestAddress(s.image);
  if (!LayOutPe(file, s.image, s.imageBase, s.pe, error)) {
    error = path + ": " + error;
    return nullptr;
  }
  // Each page with the union of what its sections allow; the headers are read only.
  std::vector<uint32_t> pagePermissions(s.pe.imageSize / kPage, 0);
  for (uint64_t at = 0; at < s.pe.headersSize; at += kPage)
    pagePermissions[at / kPage] |= UC_PROT_READ;
  for (const PeSection& section : s.pe.sections) {
    const uint32_t permissions = UC_PROT_READ |
                                 (section.writable ? static_cast<uint32_t>(UC_PROT_WRITE) : 0u) |
                                 (section.executable ? static_cast<uint32_t>(UC_PROT_EXEC) : 0u);
    for (uint64_t at = section.rva; at < uint64_t{section.rva} + section.size; at += kPage)
      pagePermissions[at / kPage] |= permissions;
  }
  // Each run of pages with equal permissions becomes a single mapping.
  for (size_t page = 0; page < pagePermissions.size();) {
    size_t end = page + 1;
    while (end < pagePermissions.size() && pagePermissions[end] == pagePermissions[page]) ++end;
    if (pagePermissions[page] != 0 &&
        !s.MapPages(s.imageBase + static_cast<uint32_t>(page) * kPage,
                    s.imageBase + static_cast<uint32_t>(end) * kPage, pagePermissions[page], error))
      return nullptr;
    page = end;
  }
  if (!s.BindImports(error)) return nullptr;
  s.LayOutModule();
  s.Rebuild();
  if (s.pe.entryRva != 0) {
    const uint32_t args[] = {s.imageBase, 1, 0};  // module, DLL_PROCESS_ATTACH, static load
    const uint32_t attached = s.Run("DllMain", s.imageBase + s.pe.entryRva, args, 3, 12);
    std::string problems;
    // Any failure or violation during DllMain fails the load, even when DllMain returned nonzero.
    for (const CallFailure& failure : s.failures) problems += "; " + failure.what;
    for (const Violation& violation : s.violations) problems += "; " + violation.ToString();
    if (!problems.empty()) {
      error = "DllMain failed" + problems;
      return nullptr;
    }
    if (attached == 0) {
      error = "DllMain refused to attach";
      return nullptr;
    }
  }
  return machine;
}

uint32_t PluginMachine::ImageBase() const { return state_->imageBase; }
uint32_t PluginMachine::ImageSize() const { return state_->pe.imageSize; }

// A linear search returning an absolute guest address, or 0 when no export has the name.
uint32_t PluginMachine::Export(const std::string& name) const {
  for (const PeExport& e : state_->pe.exports)
    if (e.name == name) return state_->imageBase + e.rva;
  return 0;
}

// A failure is recorded as a CallFailure under "AddRegion", and the result is -1.
int PluginMachine::AddRegion(const std::string& name, const void* base, size_t size,
                             std::vector<Span> spans) {
  const uint32_t begin = GuestAddress(base);
  const uint64_t end = uint64_t{begin} + size;
  std::string error;
  if (end > kLowLimit) {
    error = "region " + name + " runs past 4 GiB";
  } else {
    const int id =
        state_->AddRegion(name, begin, static_cast<uint32_t>(end), std::move(spans), error);
    if (id >= 0) return id;
  }
  state_->failures.push_back({"AddRegion", name + ": " + error});
  return -1;
}

// An unknown id is ignored. Protection changes only when the union of access changes. Spans
// outside the mapping are clipped by Rebuild.
void PluginMachine::SetSpans(int id, std::vector<Span> spans) {
  State& s = *state_;
  const auto found = s.regions.find(id);
  if (found == s.regions.end()) return;
  Region& region = found->second;
  region.spans = std::move(spans);
  uint8_t access = kNone;
  for (const Span& span : region.spans) access = static_cast<uint8_t>(access | span.access);
  const uint32_t permissions = Permissions(access);
  if (permissions != region.permissions && region.mapEnd > region.mapBegin) {
    uc_mem_protect(s.uc, region.mapBegin, region.mapEnd - region.mapBegin, permissions);
    region.permissions = permissions;
  }
  s.Rebuild();
}

void PluginMachine::RemoveRegion(int id) { state_->RemoveRegion(id); }

uint32_t PluginMachine::AddFunction(const std::string& name, int argCount,
                                    NativeFunction function) {
  // Functions added this way remove no arguments, so the plug-in's caller clears them. They
  // receive the arguments but not the count of available words.
  return state_->AddNative(
      {name, argCount, 0,
       [function = std::move(function)](const uint32_t* args, size_t) { return function(args); }});
}

uint32_t PluginMachine::Call(const std::string& callback, uint32_t address,
                             std::initializer_list<uint32_t> args) {
  // Callbacks follow the C convention, so the callee removes nothing.
  return state_->Run(callback, address, std::data(args), args.size(), 0);
}

// The same walk as Check, but without reports and without touching lastHit. Every requested bit
// must be allowed: asking for kReadWrite on a read-only interval gives false, and a size of 0
// gives true.
bool PluginMachine::MayAccess(uint32_t address, uint32_t size, Access access) const {
  const std::vector<Interval>& intervals = state_->intervals;
  const uint64_t end = uint64_t{address} + size;
  for (uint64_t at = address; at < end;) {
    auto after =
        std::upper_bound(intervals.begin(), intervals.end(), at,
                         [](uint64_t a, const Interval& interval) { return a < interval.begin; });
    if (after == intervals.begin()) return false;
    const Interval& interval = *std::prev(after);
    if (at >= interval.end || (interval.access & access) != access) return false;
    at = interval.end;
  }
  return true;
}

void PluginMachine::SetCtrlHeld(bool held) { state_->ctrlHeld = held; }

std::vector<Violation> PluginMachine::TakeViolations() {
  // Leaves the list empty. Report's min then keeps this call's index at 0 or above.
  return std::exchange(state_->violations, {});
}

std::vector<CallFailure> PluginMachine::TakeFailures() {
  return std::exchange(state_->failures, {});
}

}  // namespace emu
