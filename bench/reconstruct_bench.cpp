// Frame reconstruction against the fastest copy the machine offers: one memcpy of the same
// picture bytes between buffers of the same size. Sources come from a ring of frames that is
// either far larger than the last-level cache (every frame comes from memory, as when a host
// plays an edit) or a single frame that stays cached (as when a host redraws one frame).
//
// Every figure counts the picture bytes written: width x 6 x height per frame, whatever the
// pitch. The limit copies exactly those bytes, from the start of a source frame to the start
// of an output frame. After the run, one line per case gives frames/s as a fraction of the
// limit's frames/s for the same shape and ring.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cadence/frame_image.h"
#include "cadence/frame_reconstruction.h"
#include "cadence/phase_table.h"
#include "frame_shape.h"

namespace {

using bench::Ring;
using bench::RingName;
using bench::Shape;
using bench::Work;
using bench::WorkName;

struct FreeDeleter {
  void operator()(uint8_t* p) const { std::free(p); }
};

// Source and output frames of one shape, each as many as the ring holds, touched once so that
// no page fault lands inside a timed loop.
class FrameRing {
 public:
  explicit FrameRing(const Shape& shape)
      : frameBytes_(shape.FrameBytes()),
        frames_(shape.SourceFrames()),
        outputFrames_(shape.OutputFrames()) {
    const size_t bytes = frameBytes_ * frames_;
    const size_t outputBytes = frameBytes_ * outputFrames_;
    sources_.reset(static_cast<uint8_t*>(std::aligned_alloc(4096, bytes)));
    outputs_.reset(static_cast<uint8_t*>(std::aligned_alloc(4096, outputBytes)));
    if (!sources_ || !outputs_) {
      std::fprintf(stderr, "cannot allocate %zu and %zu bytes\n", bytes, outputBytes);
      std::exit(1);
    }
    for (size_t i = 0; i < bytes; ++i) sources_.get()[i] = static_cast<uint8_t>(i * 7 + 1);
    std::memset(outputs_.get(), 0, outputBytes);
  }
  size_t Frames() const { return frames_; }
  uint8_t* Source(size_t i) { return sources_.get() + (i % frames_) * frameBytes_; }
  uint8_t* Output(size_t i) { return outputs_.get() + (i % outputFrames_) * frameBytes_; }

 private:
  size_t frameBytes_;
  size_t frames_;
  size_t outputFrames_;
  std::unique_ptr<uint8_t, FreeDeleter> sources_;
  std::unique_ptr<uint8_t, FreeDeleter> outputs_;
};

// One ring at a time: the benchmarks of a shape run together, so the previous ring is freed
// before the next one is made.
FrameRing& RingFor(const Shape& shape) {
  static std::unique_ptr<FrameRing> ring;
  static std::string key;
  if (!ring || key != shape.Key()) {
    ring.reset();
    ring = std::make_unique<FrameRing>(shape);
    key = shape.Key();
  }
  return *ring;
}

class RingSources final : public cadence::SourceFrameProvider {
 public:
  explicit RingSources(FrameRing& ring) : ring_(ring) {}
  const uint8_t* PictureAt(int32_t frame, int32_t offset) override {
    const auto n = static_cast<int64_t>(ring_.Frames());
    return ring_.Source(static_cast<size_t>(((frame + offset) % n + n) % n));
  }

 private:
  FrameRing& ring_;
};

// Room for every frame number of the largest ring.
cadence::PhaseTable phases;

// Every frame of the table gets the same phase, so that every frame of a case does the same
// work: 0 weaves, 2 passes the frame through.
void SetEveryPhase(uint8_t phase) {
  std::memset(phases.Entries(), phase, static_cast<size_t>(phases.Capacity()));
}

// Each iteration builds one frame, timed; after every few frames as many frames of the ring
// are copied with one memcpy each, timed apart. The two figures share the machine's state from
// moment to moment, so their ratio holds up on a busy machine where figures of separate runs
// would drift; copying in blocks keeps either side from paying much for what the other left
// in the cache or pushed out of it.
void BM_Frame(benchmark::State& state, Work work, Shape shape) {
  using Clock = std::chrono::steady_clock;
  constexpr int kBlock = 16;
  FrameRing& ring = RingFor(shape);
  RingSources sources(ring);
  const int32_t frames = static_cast<int32_t>(ring.Frames());
  SetEveryPhase(work == Work::kPassThrough ? 2 : 0);
  const bool swapped = work == Work::kWeaveSwapped;
  const size_t pictureBytes = shape.PictureBytes();

  // Frame numbers run from 1 so that the first woven frame also reads a distinct previous
  // frame; they wrap with the ring and stay inside the phase table. The memcpy starts half a
  // ring away, on frames that the frames built lately have not brought into the cache.
  int32_t frame = 1;
  size_t copied = ring.Frames() / 2;
  int64_t limitFrames = 0;
  Clock::duration limitTime{};
  const auto copyBlock = [&] {
    const auto start = Clock::now();
    for (int k = 0; k < kBlock; ++k, ++copied) {
      std::memcpy(ring.Output(copied), ring.Source(copied), pictureBytes);
      benchmark::ClobberMemory();
    }
    limitTime += Clock::now() - start;
    limitFrames += kBlock;
  };
  int inBlock = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    const cadence::FrameImage image{ring.Output(static_cast<size_t>(frame)), shape.width,
                                    shape.height, shape.pitch};
    cadence::ReconstructFrame(phases, image, frame, swapped, sources);
    benchmark::ClobberMemory();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    frame = frame + 1 < frames ? frame + 1 : (frames > 1 ? 1 : 0);
    if (++inBlock == kBlock) {
      inBlock = 0;
      copyBlock();
    }
  }
  if (limitFrames == 0) copyBlock();
  const auto done = static_cast<double>(state.iterations());
  const double limitSeconds = std::chrono::duration<double>(limitTime).count();
  state.counters["frames/s"] = benchmark::Counter(done, benchmark::Counter::kIsRate);
  state.counters["written"] =
      benchmark::Counter(done * static_cast<double>(pictureBytes), benchmark::Counter::kIsRate,
                         benchmark::Counter::kIs1000);
  state.counters["limit frames/s"] = static_cast<double>(limitFrames) / limitSeconds;
}

struct Case {
  Work work;
  Shape shape;
};

// Benchmark name -> what it measured, for the ratio lines.
std::map<std::string, Case>& Cases() {
  static std::map<std::string, Case> cases;
  return cases;
}

void RegisterAll() {
  // Pass-through ignores the field order, so it runs once per shape.
  const Work works[] = {Work::kWeave, Work::kWeaveSwapped, Work::kPassThrough};
  for (Ring ring : {Ring::kMemory, Ring::kSources, Ring::kCached}) {
    for (auto [width, height] : {std::pair{1920, 1080}, std::pair{720, 480}}) {
      for (int32_t pad : {0, 64}) {
        const Shape shape{width, height, width + pad, ring};
        for (Work work : works) {
          const std::string name = std::string(WorkName(work)) + "/" + shape.Key();
          Cases().emplace(name, Case{work, shape});
          benchmark::RegisterBenchmark(name.c_str(), BM_Frame, work, shape)
              ->UseManualTime()
              ->Unit(benchmark::kMillisecond);
        }
      }
    }
  }
}

// The console output as usual, plus each case's figures kept for the summary.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const auto fps = run.counters.find("frames/s");
      const auto limit = run.counters.find("limit frames/s");
      if (run.error_occurred || fps == run.counters.end() || limit == run.counters.end()) {
        continue;
      }
      // With repetitions reported as aggregates only, the median is all there is to keep.
      if (run.run_type == Run::RT_Iteration) {
        runs_[run.run_name.function_name].push_back({fps->second, limit->second});
      } else if (run.aggregate_name == "median") {
        medians_[run.run_name.function_name] = {fps->second, limit->second};
      }
    }
  }

  void PrintRatios() const {
    std::printf(
        "\nframes/s of each case against one memcpy of the same picture bytes timed "
        "beside it (GB/s: picture bytes written)\n");
    for (const auto& [name, c] : Cases()) {
      Figures f;
      if (medians_.count(name)) {
        f = medians_.at(name);
      } else if (runs_.count(name)) {
        f = MedianByRatio(runs_.at(name));
      } else {
        continue;
      }
      const double gbs = f.fps * static_cast<double>(c.shape.PictureBytes()) / 1e9;
      std::printf("ratio %-14s %-32s %8.1f frames/s %6.2f GB/s  limit %8.1f frames/s  %.3f\n",
                  WorkName(c.work), c.shape.Key().c_str(), f.fps, gbs, f.limit, f.fps / f.limit);
    }
  }

 private:
  struct Figures {
    double fps;
    double limit;
  };
  static Figures MedianByRatio(std::vector<Figures> v) {
    std::sort(v.begin(), v.end(),
              [](const Figures& a, const Figures& b) { return a.fps / a.limit < b.fps / b.limit; });
    return v[v.size() / 2];
  }
  std::map<std::string, std::vector<Figures>> runs_;
  std::map<std::string, Figures> medians_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  phases.Allocate(1 << 20);
  RegisterAll();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  phases.Release();
  return 0;
}
