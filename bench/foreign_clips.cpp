// The score of a pulldown remover's output on a clip that ffmpeg made (bench/foreign_clips.sh):
// the clip's fields are known by their bytes among the pictures it was made of, so nothing
// of the clip's making has to be trusted, only the pictures that went in.
//
//   foreign_clips score SOURCES CLIP OUT [--lossy LOSSY] [--report R.json] [--verbose]
//   foreign_clips measures CLIP   (what the cadence search sees of CLIP, a line a frame)
//
// SOURCES lists the raw 4:2:0 8-bit files the clip was made of, one "KIND FILE" a line, the
// pictures of the clip's size one after another:
//   film   pictures at 24 a second, each meant to come out whole once (twice if it was held)
//   video  pictures at 30 a second, frames of their own (progressive video)
//   field  pictures at 60 a second of which the clip holds one field each (interlaced video)
//   shifted  pictures at 30 a second woven a field out of step: each frame holds the last field
//          of one and the first of the next, so that no frame of the clip is one whole
// CLIP is the clip as made (YUV4MPEG2, 4:2:0). OUT is what the remover made of it, or of
// LOSSY, the same clip after a lossy round trip: then OUT's fields are found among LOSSY's
// (a remover that moves fields about copies them unchanged), and their pictures from CLIP's
// fields in the same places.
//
// One line of counts: film pictures that some frame or two neighbours hold both fields of
// (pictures), of those the ones that come out whole (recovered) and not at all (lost);
// pictures written more often than the film holds them (twice); video frames that come out
// whole (video_whole); output frames whose fields are of two pictures (combed), of those the
// ones that are not a frame of the clip as it stands (worse: combing the input did not
// have); output fields found nowhere in the clip (unclear). With R.json, velbrin-cli's report
// of the run that made OUT: its false claims and misses, and its keys and marks (CheckReport).
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "analysis/clip_analyzer.h"
#include "analysis/phase_search.h"
#include "bench/clip_fields.h"
#include "bench/velbrin_report.h"

namespace {

using namespace clipset;

enum class Kind { kFilm, kVideo, kField, kShifted };

struct Picture {
  Kind kind = Kind::kFilm;
  int sourceCount = 0;  // source pictures with these bytes: a held picture counts each time
  int clipFields = 0;   // fields of the clip that show it
  int shown = 0;        // output frames that show it whole
};

using Ids = std::vector<int>;

// Pictures known by the bytes of each of their fields; equal pictures are one.
class Pictures {
 public:
  void Add(Kind kind, const Bytes& pic, Size s) {
    auto [it, fresh] = byHash_.try_emplace(Hash(pic), static_cast<int>(all_.size()));
    if (fresh) {
      all_.push_back(Picture{kind, 0, 0, 0});
      for (size_t p = 0; p < 2; ++p) byField_[p][Hash(FieldOf(pic, s, p))].push_back(it->second);
    }
    ++all_[static_cast<size_t>(it->second)].sourceCount;
  }
  const Ids& OfField(size_t parity, uint64_t hash) const {
    static const Ids none;
    auto it = byField_[parity].find(hash);
    return it == byField_[parity].end() ? none : it->second;
  }
  std::vector<Picture>& All() { return all_; }

 private:
  std::unordered_map<uint64_t, int> byHash_;
  std::unordered_map<uint64_t, Ids> byField_[2];
  std::vector<Picture> all_;
};

// What the score found of one output frame.
struct OutFrame {
  std::vector<int> at[2];  // the clip frames that hold its fields' bytes
  int picture = -1;        // the picture it shows whole
  bool combed = false;     // its fields are of two pictures
};

// How often a picture may be shown: a picture held for n film frames n times, no more than its
// fields allow. Two film pictures with the same bytes are one picture held, never a repeat.
int TimesAllowed(const Picture& pic) {
  return std::max(1, std::min(pic.sourceCount, (pic.clipFields + 1) / 2));
}

Ids Common(const Ids& a, const Ids& b) {
  Ids out;
  for (int x : a)
    if (std::find(b.begin(), b.end(), x) != b.end()) out.push_back(x);
  return out;
}

// velbrin-cli's report against what its save wrote, printed as counts after the score's: claims
// the output makes false (a window said to lose a picture that loses none, to write one twice
// that writes none again, a written frame said to comb that is whole) and what it leaves unsaid
// (a lost picture, a repeat, a frame that combs, that no claim names), then whether the
// summary's numbers are the output's, and the keys and marks the report asks for. Every
// finding is told on stderr.
void CheckReport(const VelbrinReport& r, const std::vector<Picture>& all,
                 const std::vector<Ids> (&truth)[2], const std::vector<OutFrame>& out) {
  const int frames = static_cast<int>(truth[0].size());
  const std::vector<int> kept = KeptFrames(r, frames);
  // The save's frames must be the output's, each output frame's fields from its own clip frame
  // or, woven, the one before: else no claim can be placed.
  int misplaced = 0;
  for (size_t o = 0; o < std::min(kept.size(), out.size()); ++o)
    for (size_t p = 0; p < 2; ++p) {
      const std::vector<int>& at = out[o].at[p];
      if (!at.empty() && std::find(at.begin(), at.end(), kept[o]) == at.end() &&
          std::find(at.begin(), at.end(), kept[o] - 1) == at.end()) {
        ++misplaced;
        break;
      }
    }
  if (kept.size() != out.size() || misplaced > 0) {
    std::fprintf(stderr, "report: the save writes %zu frames, the output has %zu, %d misplaced\n",
                 kept.size(), out.size(), misplaced);
    std::printf(" misplaced=%d", misplaced + (kept.size() != out.size()));
    return;
  }

  // The clip frames that hold each picture's fields, and the pictures that some frame or two
  // neighbours hold whole (film and 30p video alike: a frame of either can be lost).
  std::vector<std::vector<int>> framesOf(all.size());
  std::set<int> wholeable;
  for (int f = 0; f < frames; ++f) {
    for (size_t p = 0; p < 2; ++p)
      for (int id : truth[p][static_cast<size_t>(f)]) {
        auto& list = framesOf[static_cast<size_t>(id)];
        if (list.empty() || list.back() != f) list.push_back(f);
      }
    for (int g = std::max(0, f - 1); g <= std::min(frames - 1, f + 1); ++g)
      for (int id : Common(truth[0][static_cast<size_t>(f)], truth[1][static_cast<size_t>(g)]))
        if (all[static_cast<size_t>(id)].kind != Kind::kField) wholeable.insert(id);
  }
  // What the save lost, each by the clip frames that hold it: whole pictures no output frame
  // shows, and frames of interlaced video that no output field comes from (a moment pair of
  // its own, as a frame of 30p is one picture).
  std::vector<std::vector<int>> lost;
  for (int id : wholeable)
    if (all[static_cast<size_t>(id)].shown == 0) lost.push_back(framesOf[static_cast<size_t>(id)]);
  std::set<int> fieldsShown;
  for (const OutFrame& o : out)
    for (size_t p = 0; p < 2; ++p)
      for (int f : o.at[p])
        for (int id : truth[p][static_cast<size_t>(f)]) fieldsShown.insert(id);
  for (int f = 0; f < frames; ++f) {
    bool interlaced = true, shown = false;
    for (size_t p = 0; p < 2; ++p)
      for (int id : truth[p][static_cast<size_t>(f)]) {
        interlaced &= all[static_cast<size_t>(id)].kind == Kind::kField;
        shown |= fieldsShown.count(id) > 0;
      }
    if (interlaced && !shown) lost.push_back({f});
  }
  // Repeats: the showings of a picture beyond what it may have, the later ones, by the clip
  // frame that wrote them.
  std::vector<int> repeatedAt;
  std::vector<int> shownSoFar(all.size(), 0);
  int whole = 0, combing = 0;
  for (size_t o = 0; o < out.size(); ++o) {
    combing += out[o].combed;
    if (out[o].picture < 0) continue;
    const auto id = static_cast<size_t>(out[o].picture);
    if (++shownSoFar[id] > TimesAllowed(all[id]))
      repeatedAt.push_back(kept[o]);
    else
      ++whole;
  }

  // A window reaches the frames its save decides between and the frame a weave at its first
  // takes a field from.
  const auto reaches = [](const ReportWindow& w, int f) {
    return f >= w.first - 1 && f < w.first + 5;
  };
  const auto inWindow = [](const ReportWindow& w, int f) {
    return f >= w.first && f < w.first + 5;
  };
  int falseLoss = 0, falseTwice = 0, falseCombed = 0, missedLoss = 0, missedTwice = 0,
      missedCombed = 0;
  for (const ReportWindow& w : r.windows) {
    if (w.losesPicture && std::none_of(lost.begin(), lost.end(), [&](const std::vector<int>& at) {
          return std::any_of(at.begin(), at.end(), [&](int f) { return reaches(w, f); });
        })) {
      ++falseLoss;
      std::fprintf(stderr, "report: window %d said to lose a picture loses none\n", w.first);
    }
    if (w.keepsRepeat &&
        std::none_of(repeatedAt.begin(), repeatedAt.end(), [&](int f) { return inWindow(w, f); })) {
      ++falseTwice;
      std::fprintf(stderr, "report: window %d said to write a picture twice writes none again\n",
                   w.first);
    }
  }
  for (const std::vector<int>& at : lost) {
    bool named = false;
    for (int f : at) {
      const ReportRun* run = r.RunAt(f);
      named |= (run && run->kind == "video") || r.Names(r.combed, f) || r.Names(r.combed, f + 1) ||
               r.Names(r.toInspect, f) || r.Names(r.toInspect, f + 1) ||
               std::any_of(r.windows.begin(), r.windows.end(),
                           [&](const ReportWindow& w) { return w.losesPicture && reaches(w, f); });
    }
    if (!named) {
      ++missedLoss;
      std::fprintf(stderr, "report: the picture of clip frame %d lost, named nowhere\n",
                   at.front());
    }
  }
  for (int f : repeatedAt)
    if (std::none_of(r.windows.begin(), r.windows.end(),
                     [&](const ReportWindow& w) { return w.keepsRepeat && inWindow(w, f); })) {
      ++missedTwice;
      std::fprintf(stderr, "report: clip frame %d writes a picture again, named nowhere\n", f);
    }
  for (size_t o = 0; o < out.size(); ++o) {
    const int f = kept[o];
    if (out[o].picture >= 0 && r.Names(r.combed, f)) {
      ++falseCombed;
      std::fprintf(stderr, "report: clip frame %d said to comb is whole\n", f);
    }
    if (out[o].combed && !r.Names(r.combed, f) && !r.Names(r.toInspect, f) && !r.RunAt(f)) {
      ++missedCombed;
      std::fprintf(stderr, "report: clip frame %d combs, named nowhere\n", f);
    }
  }

  // The summary's numbers against the output's. The frames it says to look at are counted as
  // whole but may comb: the output's combing may lie anywhere from its count to that many more.
  int summaryOff = 0;
  const auto said = [&](const char* key) {
    const auto it = r.summary.find(key);
    return it == r.summary.end() ? (std::string(key) == "toInspect" ? 0 : -1) : it->second;
  };
  const int unsure = said("toInspect");
  // Within `below` under the said value or `above` over it.
  const auto check = [&](const char* key, int truthValue, int below = 0, int above = 0) {
    const int value = said(key);
    if (truthValue >= value - below && truthValue <= value + above) return;
    ++summaryOff;
    std::fprintf(stderr, "report: summary %s %d%s, the output %d\n", key, value,
                 unsure > 0 && below + above > 0 ? " (some to look at)" : "", truthValue);
  };
  check("written", static_cast<int>(out.size()));
  check("wholePictures", whole, unsure, 0);
  check("lost", static_cast<int>(lost.size()));
  check("twice", static_cast<int>(repeatedAt.size()));
  check("combing", combing, 0, unsure);
  check("keys", r.keys);
  check("marks", static_cast<int>(r.dropMarks.size()));
  std::printf(
      " false=%d missed=%d false_loss=%d false_twice=%d false_combed=%d missed_loss=%d "
      "missed_twice=%d missed_combed=%d summary_off=%d keys=%d marks=%d",
      falseLoss + falseTwice + falseCombed, missedLoss + missedTwice + missedCombed, falseLoss,
      falseTwice, falseCombed, missedLoss, missedTwice, missedCombed, summaryOff, r.keys,
      static_cast<int>(r.dropMarks.size()));
}

int Score(const std::string& sourcesPath, const std::string& clipPath, const std::string& outPath,
          const std::string& lossyPath, const std::string& reportPath, bool verbose) {
  Y4mIn clip(clipPath);
  const Size s = clip.size;
  Pictures pictures;
  {
    std::ifstream list(sourcesPath);
    if (!list) Fail("cannot open " + sourcesPath);
    std::string kindName, file;
    while (list >> kindName >> file) {
      const Kind kind = kindName == "film"      ? Kind::kFilm
                        : kindName == "video"   ? Kind::kVideo
                        : kindName == "field"   ? Kind::kField
                        : kindName == "shifted" ? Kind::kShifted
                                                : (Fail("unknown kind " + kindName), Kind::kFilm);
      std::FILE* f = std::fopen(file.c_str(), "rb");
      if (!f) Fail("cannot open " + file);
      Bytes pic(s.Picture());
      while (std::fread(pic.data(), 1, pic.size(), f) == pic.size()) pictures.Add(kind, pic, s);
      std::fclose(f);
    }
  }
  std::vector<Picture>& all = pictures.All();

  // The pictures of every field of the clip, and where each field's bytes stand in the clip
  // the remover read.
  std::vector<Ids> truth[2];
  std::unordered_map<uint64_t, std::vector<int>> where[2];
  Bytes frame;
  for (int f = 0; clip.Next(frame); ++f) {
    for (size_t p = 0; p < 2; ++p) {
      const uint64_t h = Hash(FieldOf(frame, s, p));
      const Ids& ids = pictures.OfField(p, h);
      if (ids.empty())
        Fail(clipPath + ": field " + std::to_string(p) + " of frame " + std::to_string(f) +
             " is none of the source pictures'");
      truth[p].push_back(ids);
      for (int id : ids) ++all[static_cast<size_t>(id)].clipFields;
      if (lossyPath.empty()) where[p][h].push_back(f);
    }
  }
  const int frames = static_cast<int>(truth[0].size());
  if (!lossyPath.empty()) {
    Y4mIn lossy(lossyPath);
    int f = 0;
    for (; lossy.Next(frame); ++f)
      for (size_t p = 0; p < 2; ++p) where[p][Hash(FieldOf(frame, s, p))].push_back(f);
    if (f != frames) Fail(lossyPath + ": not as many frames as " + clipPath);
  }

  // Film pictures that a remover can bring out: both fields in one frame or two neighbours.
  std::set<int> recoverable;
  for (int f = 0; f < frames; ++f)
    for (int g = std::max(0, f - 1); g <= std::min(frames - 1, f + 1); ++g)
      for (int id : Common(truth[0][static_cast<size_t>(f)], truth[1][static_cast<size_t>(g)]))
        if (all[static_cast<size_t>(id)].kind == Kind::kFilm) recoverable.insert(id);

  Y4mIn out(outPath);
  if (out.size.w != s.w || out.size.h != s.h) Fail(outPath + ": not the clip's size");
  int outFrames = 0, combed = 0, worse = 0, unclear = 0;
  std::vector<OutFrame> shownBy;
  while (out.Next(frame)) {
    const int o = outFrames++;
    OutFrame& seen = shownBy.emplace_back();
    std::vector<int> at[2];
    Ids ids[2];
    for (size_t p = 0; p < 2; ++p) {
      auto it = where[p].find(Hash(FieldOf(frame, s, p)));
      if (it == where[p].end()) continue;
      at[p] = it->second;
      for (int f : at[p])
        for (int id : truth[p][static_cast<size_t>(f)])
          if (std::find(ids[p].begin(), ids[p].end(), id) == ids[p].end()) ids[p].push_back(id);
    }
    const char* what;
    seen.at[0] = at[0];
    seen.at[1] = at[1];
    if (at[0].empty() || at[1].empty()) {
      ++unclear;
      what = "unclear";
    } else if (const Ids both = Common(ids[0], ids[1]); !both.empty()) {
      // Of equal candidates, the one shown least so far: a held picture shows in turn.
      int pick = both[0];
      for (int id : both)
        if (all[static_cast<size_t>(id)].shown < all[static_cast<size_t>(pick)].shown) pick = id;
      ++all[static_cast<size_t>(pick)].shown;
      seen.picture = pick;
      what = "whole";
    } else {
      ++combed;
      seen.combed = true;
      const bool asItStands = !Common(at[0], at[1]).empty();
      worse += !asItStands;
      what = asItStands ? "combed as in the clip" : "combed, worse than the clip";
    }
    if (verbose) {
      std::fprintf(stderr, "output %d: %s; clip frames", o, what);
      for (size_t p = 0; p < 2; ++p) {
        std::fprintf(stderr, " %s", p ? "/ bottom" : "top");
        for (size_t i = 0; i < std::min<size_t>(at[p].size(), 3); ++i)
          std::fprintf(stderr, " %d", at[p][i]);
      }
      std::fprintf(stderr, "; pictures");
      for (size_t p = 0; p < 2; ++p) {
        std::fprintf(stderr, " %s", p ? "/" : "");
        for (size_t i = 0; i < std::min<size_t>(ids[p].size(), 3); ++i)
          std::fprintf(stderr, " %d", ids[p][i]);
      }
      std::fprintf(stderr, "\n");
    }
  }

  int recovered = 0, twice = 0, videoWhole = 0, videoFrames = 0;
  for (size_t id = 0; id < all.size(); ++id) {
    const Picture& pic = all[id];
    twice += std::max(0, pic.shown - TimesAllowed(pic));
    if (pic.kind == Kind::kFilm && recoverable.count(static_cast<int>(id)) && pic.shown)
      ++recovered;
    if (pic.kind == Kind::kVideo && pic.clipFields >= 2) {
      ++videoFrames;
      videoWhole += pic.shown > 0;
    }
  }
  const int film = static_cast<int>(recoverable.size());
  std::printf(
      "frames=%d out=%d pictures=%d recovered=%d lost=%d twice=%d video=%d video_whole=%d "
      "combed=%d worse=%d unclear=%d",
      frames, outFrames, film, recovered, film - recovered, twice, videoFrames, videoWhole, combed,
      worse, unclear);
  if (!reportPath.empty()) CheckReport(ReadVelbrinReport(reportPath), all, truth, shownBy);
  std::printf("\n");
  return 0;
}

// What the cadence search sees of a clip, a line a frame: its measures and the phase and kind the
// whole clip's search gives it, for looking into a clip that a remover gets wrong.
int Measures(const std::string& clipPath) {
  Y4mIn clip(clipPath);
  analysis::ClipAnalyzer analyzer;
  Bytes frame;
  while (clip.Next(frame)) {
    analyzer.AddLuma(frame.data(), clip.size.w, clip.size.h, 8);
    for (int32_t p = 0; p < 2; ++p)
      analyzer.AddChroma(p, frame.data() + clip.size.Luma() * static_cast<size_t>(4 + p) / 4,
                         clip.size.w / 2, clip.size.h / 2, 8);
  }
  const auto& m = analyzer.Measures();
  const analysis::PhaseChoice choice = analysis::ChoosePhases(m);
  const std::vector<bool> misleads = analysis::CombingMisleads(m, choice.fieldOrderSwapped);
  std::vector<char> kind(m.size(), 'f');
  for (const analysis::FrameRun& run : choice.runsWithoutCadence)
    for (int32_t f = run.first; f < run.first + run.count; ++f)
      kind[static_cast<size_t>(f)] = run.kind == analysis::FrameKind::kVideo ? 'v' : 's';
  // Film where the repeats decide and the combing is not counted: 'r'.
  for (size_t f = 0; f < m.size(); ++f)
    if (misleads[f] && kind[f] == 'f') kind[f] = 'r';
  std::printf("order %s, confidence %.2f\n", choice.fieldOrderSwapped ? "swapped" : "plain",
              choice.fieldOrderConfidence);
  std::printf(
      "frame phase kind margin  combAsIs woven0 woven1  evenChg oddChg  evenMoved oddMoved\n");
  for (size_t f = 0; f < m.size(); ++f)
    std::printf("%5zu %d %c %6.2f  %7.3f %7.3f %7.3f  %7.3f %7.3f  %.6f %.6f  %7.3f %7.3f\n", f,
                choice.phases[f], kind[f], choice.margins[f], m[f].combAsIs, m[f].combWoven[0],
                m[f].combWoven[1], m[f].evenChange, m[f].oddChange, m[f].evenMoved, m[f].oddMoved,
                m[f].colourChange[0], m[f].colourChange[1]);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::vector<std::string> a(argv + 1, argv + argc);
    if (a.size() >= 4 && a[0] == "score") {
      std::string lossy, report;
      bool verbose = false;
      for (size_t i = 4; i < a.size(); ++i) {
        if (a[i] == "--verbose")
          verbose = true;
        else if (a[i] == "--lossy" && i + 1 < a.size())
          lossy = a[++i];
        else if (a[i] == "--report" && i + 1 < a.size())
          report = a[++i];
        else
          Fail("unknown option " + a[i]);
      }
      return Score(a[1], a[2], a[3], lossy, report, verbose);
    }
    if (a.size() == 2 && a[0] == "measures") return Measures(a[1]);
    std::fprintf(stderr,
                 "usage: foreign_clips score SOURCES CLIP.y4m OUT.y4m [--lossy LOSSY.y4m] "
                 "[--report R.json] [--verbose]\n"
                 "       foreign_clips measures CLIP.y4m\n");
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "foreign_clips: %s\n", e.what());
    return 1;
  }
}
