// The score of a pulldown remover's output on a clip that ffmpeg made (bench/foreign_clips.sh):
// the clip's fields are known by their bytes among the pictures it was made of, so nothing
// of the clip's making has to be trusted, only the pictures that went in.
//
//   foreign_clips score SOURCES CLIP OUT [--lossy LOSSY] [--verbose]
//
// SOURCES lists the raw 4:2:0 8-bit files the clip was made of, one "KIND FILE" a line, the
// pictures of the clip's size one after another:
//   film   pictures at 24 a second, each meant to come out whole once (twice if it was held)
//   video  pictures at 30 a second, frames of their own (progressive video)
//   field  pictures at 60 a second of which the clip holds one field each (interlaced video)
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
// have); output fields found nowhere in the clip (unclear).
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/clip_fields.h"

namespace {

using namespace clipset;

enum class Kind { kFilm, kVideo, kField };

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

Ids Common(const Ids& a, const Ids& b) {
  Ids out;
  for (int x : a)
    if (std::find(b.begin(), b.end(), x) != b.end()) out.push_back(x);
  return out;
}

int Score(const std::string& sourcesPath, const std::string& clipPath, const std::string& outPath,
          const std::string& lossyPath, bool verbose) {
  Y4mIn clip(clipPath);
  const Size s = clip.size;
  Pictures pictures;
  {
    std::ifstream list(sourcesPath);
    if (!list) Fail("cannot open " + sourcesPath);
    std::string kindName, file;
    while (list >> kindName >> file) {
      const Kind kind = kindName == "film"    ? Kind::kFilm
                        : kindName == "video" ? Kind::kVideo
                        : kindName == "field" ? Kind::kField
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
  while (out.Next(frame)) {
    const int o = outFrames++;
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
    if (at[0].empty() || at[1].empty()) {
      ++unclear;
      what = "unclear";
    } else if (const Ids both = Common(ids[0], ids[1]); !both.empty()) {
      // Of equal candidates, the one shown least so far: a held picture shows in turn.
      int pick = both[0];
      for (int id : both)
        if (all[static_cast<size_t>(id)].shown < all[static_cast<size_t>(pick)].shown) pick = id;
      ++all[static_cast<size_t>(pick)].shown;
      what = "whole";
    } else {
      ++combed;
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
    // A picture held for n film frames is shown n times, no more than its fields allow.
    const int times = std::max(1, std::min(pic.sourceCount, (pic.clipFields + 1) / 2));
    twice += std::max(0, pic.shown - times);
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
      "combed=%d worse=%d unclear=%d\n",
      frames, outFrames, film, recovered, film - recovered, twice, videoFrames, videoWhole, combed,
      worse, unclear);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::vector<std::string> a(argv + 1, argv + argc);
    if (a.size() >= 4 && a[0] == "score") {
      std::string lossy;
      bool verbose = false;
      for (size_t i = 4; i < a.size(); ++i) {
        if (a[i] == "--verbose")
          verbose = true;
        else if (a[i] == "--lossy" && i + 1 < a.size())
          lossy = a[++i];
        else
          Fail("unknown option " + a[i]);
      }
      return Score(a[1], a[2], a[3], lossy, verbose);
    }
    std::fprintf(stderr,
                 "usage: foreign_clips score SOURCES CLIP.y4m OUT.y4m [--lossy LOSSY.y4m] "
                 "[--verbose]\n");
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "foreign_clips: %s\n", e.what());
    return 1;
  }
}
