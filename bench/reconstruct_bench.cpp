// Frame reconstruction against the fastest copy the machine offers: the fastest of memcpy, rep
// movsb and a copy with streamed stores, each copying the same picture bytes between buffers
// of the same size in the same run. Sources come from a ring of frames that is
// either far larger than the last-level cache (every frame comes from memory, as when a host
// plays an edit) or a single frame that stays cached (as when a host redraws one frame).
//
// Every figure counts the picture bytes written: width x 6 x height per frame, whatever the
// pitch. The limit copies exactly those bytes, from the start of a source frame to the start
// of an output frame. After the run, one line per case gives frames/s as a fraction of the
// limit's frames/s for the same shape and ring, and which copy set the limit.
//
// The bound-* cases do half of a frame's work each, timed against the same limit: the loads
// of a weave (every other row of two pictures, fetched ahead as the weave fetches them), the
// loads of a whole picture, the stores of a whole output, streamed or through the cache. A weave
// can go no faster than its loads alone.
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
#include "fastest_copy.h"
#include "frame_shape.h"
#include "simd/sse2.h"

namespace {

using bench::Copy;
using bench::CopyName;
using bench::kCopies;
using bench::kCopyCount;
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

// What a bound case does in place of building a frame.
enum class Bound { kNone, kReadWeave, kReadPicture, kWriteStreamed, kWriteCached };

const char* BoundName(Bound bound) {
  switch (bound) {
    case Bound::kNone:
      return "";
    case Bound::kReadWeave:
      return "bound-read-weave";
    case Bound::kReadPicture:
      return "bound-read-picture";
    case Bound::kWriteStreamed:
      return "bound-write-streamed";
    case Bound::kWriteCached:
      return "bound-write-cached";
  }
  return "";
}

volatile uint32_t boundSink;

// Every 64 bytes of each row loaded and folded into one value that is kept, so that no load
// is left out; row r from `even` or `odd` by its parity, the row `ahead` rows on prefetched.
void LoadRows(const uint8_t* even, const uint8_t* odd, ptrdiff_t stride, size_t rowBytes,
              int32_t rows, int32_t ahead) {
  sse2::Vec sum = _mm_setzero_si128();
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t* s = ((r & 1) != 0 ? odd : even) + r * stride;
    const uint8_t* next = ahead > 0 && r + ahead < rows ? s + ahead * stride : nullptr;
    for (size_t i = 0; i + 64 <= rowBytes; i += 64) {
      if (next) _mm_prefetch(reinterpret_cast<const char*>(next + i), _MM_HINT_T1);
      sum = _mm_xor_si128(
          sum, _mm_or_si128(_mm_or_si128(sse2::Load(s + i), sse2::Load(s + i + 16)),
                            _mm_or_si128(sse2::Load(s + i + 32), sse2::Load(s + i + 48))));
    }
  }
  boundSink = static_cast<uint32_t>(_mm_cvtsi128_si32(sum));
}

template <bool kStreamed>
void StoreRows(uint8_t* out, ptrdiff_t stride, size_t rowBytes, int32_t rows) {
  const sse2::Vec v = _mm_set1_epi8(3);
  for (int32_t r = 0; r < rows; ++r) {
    uint8_t* d = out + r * stride;
    for (size_t i = (64 - (reinterpret_cast<uintptr_t>(d) & 63)) & 63; i + 64 <= rowBytes;
         i += 64) {
      for (int k = 0; k < 4; ++k) {
        auto* line = reinterpret_cast<sse2::Vec*>(d + i + 16 * k);
        if constexpr (kStreamed)
          _mm_stream_si128(line, v);
        else
          _mm_store_si128(line, v);
      }
    }
  }
  _mm_sfence();
}

void RunBound(Bound bound, RingSources& sources, const cadence::FrameImage& image, int32_t frame) {
  const size_t rowBytes = static_cast<size_t>(image.width) * cadence::kBytesPerPixel;
  const ptrdiff_t stride = static_cast<ptrdiff_t>(image.pitch) * cadence::kBytesPerPixel;
  switch (bound) {
    case Bound::kNone:
      return;
    case Bound::kReadWeave:
      LoadRows(sources.PictureAt(frame, -1), sources.PictureAt(frame, 0), stride, rowBytes,
               image.height, 2);
      return;
    case Bound::kReadPicture: {
      const uint8_t* current = sources.PictureAt(frame, 0);
      LoadRows(current, current, stride, rowBytes, image.height, 0);
      return;
    }
    case Bound::kWriteStreamed:
      StoreRows<true>(image.base, stride, rowBytes, image.height);
      return;
    case Bound::kWriteCached:
      StoreRows<false>(image.base, stride, rowBytes, image.height);
      return;
  }
}

// Each iteration builds one frame, timed; after every few frames as many frames of the ring
// are copied with each of the copies in turn, one copy per frame, each copy's block timed
// apart. The figures share the machine's state from moment to moment, so their ratio holds up
// on a busy machine where figures of separate runs would drift; copying in blocks keeps either
// side from paying much for what the other left in the cache or pushed out of it.
void BM_Frame(benchmark::State& state, Work work, Bound bound, Shape shape) {
  using Clock = std::chrono::steady_clock;
  constexpr int kBlock = 16;
  FrameRing& ring = RingFor(shape);
  RingSources sources(ring);
  const int32_t frames = static_cast<int32_t>(ring.Frames());
  SetEveryPhase(work == Work::kPassThrough ? 2 : 0);
  const bool swapped = work == Work::kWeaveSwapped;
  const size_t pictureBytes = shape.PictureBytes();

  // Frame numbers run from 1 so that the first woven frame also reads a distinct previous
  // frame; they wrap with the ring and stay inside the phase table. The copies start half a
  // ring away, on frames that the frames built lately have not brought into the cache.
  int32_t frame = 1;
  size_t copied = ring.Frames() / 2;
  int64_t limitFrames = 0;
  Clock::duration limitTime[kCopyCount] = {};
  const auto copyBlocks = [&] {
    for (int c = 0; c < kCopyCount; ++c) {
      if (!bench::CopyRuns(kCopies[c])) continue;
      const auto start = Clock::now();
      for (int k = 0; k < kBlock; ++k, ++copied) {
        bench::CopyWith(kCopies[c], ring.Output(copied), ring.Source(copied), pictureBytes);
        benchmark::ClobberMemory();
      }
      limitTime[c] += Clock::now() - start;
    }
    limitFrames += kBlock;
  };
  int inBlock = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    const cadence::FrameImage image{ring.Output(static_cast<size_t>(frame)), shape.width,
                                    shape.height, shape.pitch};
    if (bound == Bound::kNone)
      cadence::ReconstructFrame(phases, image, frame, swapped, sources);
    else
      RunBound(bound, sources, image, frame);
    benchmark::ClobberMemory();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    frame = frame + 1 < frames ? frame + 1 : (frames > 1 ? 1 : 0);
    if (++inBlock == kBlock) {
      inBlock = 0;
      copyBlocks();
    }
  }
  if (limitFrames == 0) copyBlocks();
  const auto done = static_cast<double>(state.iterations());
  state.counters["frames/s"] = benchmark::Counter(done, benchmark::Counter::kIsRate);
  state.counters["written"] =
      benchmark::Counter(done * static_cast<double>(pictureBytes), benchmark::Counter::kIsRate,
                         benchmark::Counter::kIs1000);
  double copyFps[kCopyCount] = {};
  for (int c = 0; c < kCopyCount; ++c) {
    const double seconds = std::chrono::duration<double>(limitTime[c]).count();
    copyFps[c] = seconds > 0 ? static_cast<double>(limitFrames) / seconds : 0;
    state.counters[std::string(CopyName(kCopies[c])) + " frames/s"] = copyFps[c];
  }
  state.counters["limit frames/s"] = bench::FastestOf(copyFps).fps;
}

struct Case {
  Work work;
  Bound bound;
  Shape shape;
};

// Benchmark name -> what it measured, for the ratio lines.
std::map<std::string, Case>& Cases() {
  static std::map<std::string, Case> cases;
  return cases;
}

void Register(const std::string& name, Work work, Bound bound, const Shape& shape) {
  Cases().emplace(name, Case{work, bound, shape});
  benchmark::RegisterBenchmark(name.c_str(), BM_Frame, work, bound, shape)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
}

void RegisterAll() {
  // Pass-through ignores the field order, so it runs once per shape.
  const Work works[] = {Work::kWeave, Work::kWeaveSwapped, Work::kPassThrough};
  for (Ring ring : {Ring::kMemory, Ring::kSources, Ring::kCached}) {
    for (auto [width, height] : {std::pair{1920, 1080}, std::pair{720, 480}}) {
      for (int32_t pad : {0, 64}) {
        const Shape shape{width, height, width + pad, ring};
        for (Work work : works) {
          Register(std::string(WorkName(work)) + "/" + shape.Key(), work, Bound::kNone, shape);
        }
      }
    }
  }
  for (Ring ring : {Ring::kMemory, Ring::kSources, Ring::kCached}) {
    for (auto [width, height] : {std::pair{1920, 1080}, std::pair{720, 480}}) {
      const Shape shape{width, height, width, ring};
      for (Bound bound :
           {Bound::kReadWeave, Bound::kReadPicture, Bound::kWriteStreamed, Bound::kWriteCached}) {
        Register(std::string(BoundName(bound)) + "/" + shape.Key(), Work::kWeave, bound, shape);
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
      Figures f{fps->second, limit->second, "?", {}};
      for (int i = 0; i < kCopyCount; ++i) {
        const auto c = run.counters.find(std::string(CopyName(kCopies[i])) + " frames/s");
        if (c != run.counters.end()) f.copies[i] = c->second;
      }
      const bench::Fastest fastest = bench::FastestOf(f.copies);
      if (fastest.fps > 0) f.fastest = CopyName(fastest.copy);
      // With repetitions reported as aggregates only, the medians are all there is to keep,
      // the fastest copy then being the one with the highest median.
      if (run.run_type == Run::RT_Iteration) {
        runs_[run.run_name.function_name].push_back(f);
      } else if (run.aggregate_name == "median") {
        medians_[run.run_name.function_name] = f;
      }
    }
  }

  void PrintRatios() const {
    std::printf(
        "\nframes/s of each case against the fastest of memcpy, rep movsb and a streamed copy "
        "of the same picture bytes timed beside it (GB/s: picture bytes written), then each "
        "copy's frames/s against the same limit\n");
    for (const auto& [name, c] : Cases()) {
      Figures f{};
      if (medians_.count(name)) {
        f = medians_.at(name);
      } else if (runs_.count(name)) {
        f = MedianByRatio(runs_.at(name));
      } else {
        continue;
      }
      const double gbs = f.fps * static_cast<double>(c.shape.PictureBytes()) / 1e9;
      std::printf("ratio %-20s %-32s %8.1f frames/s %6.2f GB/s  limit %8.1f frames/s %-9s  %.3f",
                  c.bound == Bound::kNone ? WorkName(c.work) : BoundName(c.bound),
                  c.shape.Key().c_str(), f.fps, gbs, f.limit, f.fastest, f.fps / f.limit);
      for (int i = 0; i < kCopyCount; ++i) {
        std::printf("  %s %.2f", CopyName(kCopies[i]), f.copies[i] / f.limit);
      }
      std::printf("\n");
    }
  }

 private:
  struct Figures {
    double fps;
    double limit;
    const char* fastest;
    double copies[kCopyCount];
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
