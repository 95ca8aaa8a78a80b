// The plug-in timed as the editor drives it, in a 32-bit Windows process: RenderFrame over a
// ring of source pictures against the fastest of memcpy, rep movsb and a streamed copy of the
// same picture bytes in the same process, and the cost of one save decision with a
// frame-status service that does next to nothing.
//
// Usage: dll_render_bench [substring]  runs the cases whose name holds the substring.
// Velbrin.qvf is loaded from the program's own folder.
//
// Every figure counts the picture bytes written: width x 6 x height per frame, whatever the
// pitch. Frames are built and copied in alternating blocks, each block timed, so that the two
// figures of a ratio share the machine's state from moment to moment.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "abi/editor_abi.h"
#include "editor_double/loaded_plugin.h"
#include "fastest_copy.h"
#include "frame_shape.h"

namespace {

using editor_abi::FilterTable;
using editor_abi::FrameStatusRecord;
using editor_abi::ProcessingRecord;
using editor_abi::SystemInfoRecord;

using bench::Copy;
using bench::CopyName;
using bench::kCopies;
using bench::kCopyCount;
using bench::Ring;
using bench::RingName;
using bench::Shape;
using bench::Work;
using bench::WorkName;
using cadence::kBytesPerPixel;
// Frames of the phase table: more than any ring holds.
constexpr int32_t kMaxFrames = 4000;
constexpr int kBlock = 16;               // frames per timed block
constexpr double kSecondsPerCase = 0.5;  // of building frames, per repetition
constexpr int kRepetitions = 3;

double Now() {
  static const double tick = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return 1.0 / static_cast<double>(f.QuadPart);
  }();
  LARGE_INTEGER c;
  QueryPerformanceCounter(&c);
  return static_cast<double>(c.QuadPart) * tick;
}

// Source and output frames, each its own allocation so that a 32-bit address space need not
// hold one run of well over a gigabyte. Every page is touched before timing starts.
class FrameRing {
 public:
  explicit FrameRing(const Shape& shape) {
    const size_t bytes = shape.FrameBytes();
    for (size_t i = 0; i < shape.SourceFrames(); ++i) {
      auto* source = static_cast<uint8_t*>(Allocate(bytes));
      for (size_t b = 0; b < bytes; ++b) source[b] = static_cast<uint8_t>(b * 7 + i + 1);
      sources_.push_back(source);
    }
    for (size_t i = 0; i < shape.OutputFrames(); ++i) {
      auto* output = static_cast<uint8_t*>(Allocate(bytes));
      std::memset(output, 0, bytes);
      outputs_.push_back(output);
    }
  }
  FrameRing(const FrameRing&) = delete;
  FrameRing& operator=(const FrameRing&) = delete;
  ~FrameRing() {
    for (uint8_t* p : sources_) VirtualFree(p, 0, MEM_RELEASE);
    for (uint8_t* p : outputs_) VirtualFree(p, 0, MEM_RELEASE);
  }
  size_t Frames() const { return sources_.size(); }
  uint8_t* Source(int64_t i) const { return sources_[Wrap(i, sources_.size())]; }
  uint8_t* Output(int64_t i) const { return outputs_[Wrap(i, outputs_.size())]; }

 private:
  static void* Allocate(size_t bytes) {
    void* p = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (p == nullptr) {
      std::fprintf(stderr, "VirtualAlloc of %zu bytes failed, error %lu\n", bytes, GetLastError());
      std::exit(1);
    }
    return p;
  }
  static size_t Wrap(int64_t i, size_t frames) {
    const auto n = static_cast<int64_t>(frames);
    return static_cast<size_t>((i % n + n) % n);
  }
  std::vector<uint8_t*> sources_;
  std::vector<uint8_t*> outputs_;
};

// ---------------------------------------------------------------------------------------
// The editor's side: answers at once, the frame status from one word, counted when asked to.
// Every edit handle the bench hands the plug-in leads here.
struct BenchEditor {
  const FrameRing* ring = nullptr;
  uint32_t statusFlags = 0;
  bool counting = false;
  int64_t statusCalls = 0;
};

BenchEditor& EditorOf(editor_abi::EditHandle edit) { return *static_cast<BenchEditor*>(edit); }

int32_t VELBRIN_CDECL CurrentFrameService(editor_abi::EditHandle) { return 0; }
int32_t VELBRIN_CDECL FrameCountService(editor_abi::EditHandle) { return kMaxFrames; }
int32_t VELBRIN_CDECL FrameStatusService(editor_abi::EditHandle edit, int32_t,
                                         FrameStatusRecord* status) {
  BenchEditor& asked = EditorOf(edit);
  if (asked.counting) ++asked.statusCalls;
  status->flags = asked.statusFlags;
  return 1;
}
int32_t VELBRIN_CDECL SystemInfoService(editor_abi::EditHandle, SystemInfoRecord* info) {
  info->maxFrames = kMaxFrames;
  return 1;
}
const uint8_t* VELBRIN_CDECL SourceImageService(editor_abi::EditHandle edit, int32_t frame,
                                                int32_t offset) {
  return EditorOf(edit).ring->Source(static_cast<int64_t>(frame) + offset);
}

const editor_abi::HostServiceTable services = [] {
  editor_abi::HostServiceTable table{};
  table.fetchCurrentFrame = CurrentFrameService;
  table.fetchFrameCount = FrameCountService;
  table.fetchFrameStatus = FrameStatusService;
  table.fetchSystemInfo = SystemInfoService;
  table.fetchSourceImage = SourceImageService;
  return table;
}();

BenchEditor editor;
std::unique_ptr<editor_double::LoadedPlugin> loaded;
FilterTable filter{};  // the editor's copy, handed to every callback

bool LoadPlugin() {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string file(path, length);
  file = file.substr(0, file.find_last_of("\\/") + 1) + "Velbrin.qvf";
  std::string error;
  loaded = editor_double::LoadedPlugin::Load(file, &error);
  if (loaded == nullptr) {
    std::fprintf(stderr, "dll_render_bench: %s\n", error.c_str());
    return false;
  }
  filter = loaded->Table();
  filter.hostServices = &services;
  return filter.startup(&filter) == 1;
}

// Every frame of the table gets the same phase: 0 weaves, 2 passes the frame through.
void SetEveryPhase(uint8_t phase) {
  const std::vector<uint8_t> block(kMaxFrames, phase);
  filter.restoreProjectData(&filter, &editor, block.data(), kMaxFrames);
}

void SetDefaultPhases() {
  std::vector<uint8_t> block(kMaxFrames);
  for (int32_t i = 0; i < kMaxFrames; ++i) block[static_cast<size_t>(i)] = uint8_t(i % 5);
  filter.restoreProjectData(&filter, &editor, block.data(), kMaxFrames);
}

// ---------------------------------------------------------------------------------------
struct Figures {
  double fps;
  double limitFps;
  Copy fastest;
};

Figures TimeRendering(Work work, const Shape& shape) {
  const auto frames = static_cast<int32_t>(editor.ring->Frames());
  ProcessingRecord record{};
  record.edit = &editor;
  record.flags = work == Work::kWeaveSwapped ? editor_abi::kFieldOrderSwapped : 0;
  record.width = shape.width;
  record.height = shape.height;
  record.pitch = shape.pitch;
  const size_t pictureBytes = shape.PictureBytes();

  // Frames are numbered from 1 so that the first woven frame reads a distinct previous frame;
  // the copies work half a ring away, on frames not lately brought into the cache, each copy
  // on frames of its own.
  int32_t frame = 1;
  int64_t copied = frames / 2;
  double buildTime = 0;
  double copyTime[kCopyCount] = {};
  int64_t blocks = 0;
  for (int64_t round = -1; buildTime < kSecondsPerCase || round < 2; ++round) {
    const double start = Now();
    for (int k = 0; k < kBlock; ++k) {
      record.output = editor.ring->Output(frame);
      record.frame = frame;
      filter.render(&filter, &record);
      frame = frame + 1 < frames ? frame + 1 : (frames > 1 ? 1 : 0);
    }
    const double built = Now();
    double copies[kCopyCount] = {};
    for (int c = 0; c < kCopyCount; ++c) {
      if (!bench::CopyRuns(kCopies[c])) continue;
      const double copyStart = Now();
      for (int k = 0; k < kBlock; ++k, ++copied) {
        bench::CopyWith(kCopies[c], editor.ring->Output(copied), editor.ring->Source(copied),
                        pictureBytes);
      }
      copies[c] = Now() - copyStart;
    }
    if (round < 0) continue;  // the first round only warms up
    buildTime += built - start;
    for (int c = 0; c < kCopyCount; ++c) copyTime[c] += copies[c];
    ++blocks;
  }
  const double count = static_cast<double>(blocks * kBlock);
  double copyFps[kCopyCount] = {};
  for (int c = 0; c < kCopyCount; ++c) copyFps[c] = copyTime[c] > 0 ? count / copyTime[c] : 0;
  const bench::Fastest fastest = bench::FastestOf(copyFps);
  return {count / buildTime, fastest.fps, fastest.copy};
}

void RunRendering(const std::string& filterText) {
  std::printf(
      "RenderFrame against the fastest of memcpy, rep movsb and a streamed copy of the same "
      "picture bytes in this process (GB/s: picture bytes written; median of %d by ratio)\n",
      kRepetitions);
  for (Ring kind : {Ring::kMemory, Ring::kSources, Ring::kCached}) {
    for (auto [width, height] : {std::pair{1920, 1080}, std::pair{720, 480}}) {
      for (int32_t pad : {0, 64}) {
        const Shape shape{width, height, width + pad, kind};
        bool any = false;
        for (Work work : {Work::kWeave, Work::kWeaveSwapped, Work::kPassThrough}) {
          any = any || (std::string(WorkName(work)) + "/" + shape.Key()).find(filterText) !=
                           std::string::npos;
        }
        if (!any) continue;
        const FrameRing frames(shape);
        editor.ring = &frames;
        for (Work work : {Work::kWeave, Work::kWeaveSwapped, Work::kPassThrough}) {
          const std::string name = std::string(WorkName(work)) + "/" + shape.Key();
          if (name.find(filterText) == std::string::npos) continue;
          SetEveryPhase(work == Work::kPassThrough ? 2 : 0);
          std::vector<Figures> runs;
          for (int r = 0; r < kRepetitions; ++r) runs.push_back(TimeRendering(work, shape));
          std::sort(runs.begin(), runs.end(), [](const Figures& a, const Figures& b) {
            return a.fps / a.limitFps < b.fps / b.limitFps;
          });
          const Figures f = runs[runs.size() / 2];
          std::printf(
              "ratio %-14s %-32s %8.1f frames/s %6.2f GB/s  limit %8.1f frames/s %-9s  %.3f\n",
              WorkName(work), shape.Key().c_str(), f.fps,
              f.fps * static_cast<double>(shape.PictureBytes()) / 1e9, f.limitFps,
              CopyName(f.fastest), f.fps / f.limitFps);
          std::fflush(stdout);
        }
        editor.ring = nullptr;
      }
    }
  }
}

// ---------------------------------------------------------------------------------------
// Save decisions over the default pattern, every frame of a range that starts at frame 0.
void RunSaveDecisions(const std::string& filterText) {
  constexpr int32_t kCalls = 2'000'000;
  constexpr int32_t kRange = kMaxFrames / 5 * 5;
  SetDefaultPhases();
  std::printf(
      "\nKeepFrameForSave with a frame-status service that only writes the mark "
      "(default phases, range from frame 0)\n");
  const struct {
    int32_t rate;
    uint32_t marks;
  } cases[] = {{24, 0},
               {24, editor_abi::kDropPreferred},
               {12, 0},
               {12, editor_abi::kDropPreferred},
               {20, 0}};
  for (const auto& c : cases) {
    const std::string name =
        "save/rate:" + std::to_string(c.rate) + (c.marks ? "/marks:all" : "/marks:none");
    if (name.find(filterText) == std::string::npos) continue;
    editor.statusFlags = c.marks;

    editor.counting = true;
    editor.statusCalls = 0;
    for (int32_t i = 0; i < kRange; ++i) filter.keepFrameForSave(&filter, &editor, i, i, c.rate);
    const double queries = static_cast<double>(editor.statusCalls) / kRange;
    editor.counting = false;

    std::vector<double> nanoseconds;
    int32_t kept = 0;
    for (int r = 0; r < kRepetitions; ++r) {
      const double start = Now();
      for (int32_t i = 0, f = 0; i < kCalls; ++i, f = f + 1 < kRange ? f + 1 : 0) {
        kept += filter.keepFrameForSave(&filter, &editor, f, f, c.rate);
      }
      nanoseconds.push_back((Now() - start) * 1e9 / kCalls);
    }
    std::sort(nanoseconds.begin(), nanoseconds.end());
    std::printf("%-24s %6.1f ns per call  %5.2f status queries per call  %.3f of frames kept\n",
                name.c_str(), nanoseconds[nanoseconds.size() / 2], queries,
                static_cast<double>(kept) / (double{kCalls} * kRepetitions));
    std::fflush(stdout);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string filterText = argc > 1 ? argv[1] : "";
  if (!LoadPlugin()) return 1;
  RunRendering(filterText);
  RunSaveDecisions(filterText);
  filter.shutdown(&filter);
  return 0;
}
