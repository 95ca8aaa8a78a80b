// Telecined clips with the film picture of every field known, and the score of a clip that a
// pulldown remover made of one of them.
//
//   cadence_clips make RECIPE DIR    the clip (DIR/clip.y4m, 4:2:0), its film pictures
//                                    (DIR/film.yuv), the picture of every field
//                                    (DIR/truth.txt) and the best a phase table with drop
//                                    marks can do (DIR/best.phases, DIR/best.drops)
//   cadence_clips score DIR OUT [--lossy CLIP] [--report R.json] [--verbose]
//                                    one line of counts for the output clip OUT, made
//                                    from the clip CLIP if that is not the lossless one;
//                                    --verbose: the pictures of every output frame's fields
//
// The recipe is text, one statement a line:
//   size W H                 picture size (W even, H a multiple of 4)
//   order tff|bff            which field comes first in time
//   source NAME FILE         raw 4:2:0 8-bit pictures of size W x H, one after another
//   film NAME FIRST COUNT OFFSET    COUNT pictures from FIRST, 3:2 pulldown entered OFFSET
//                            fields (0-9) into its cycle of ten
//   still NAME FIRST COUNT OFFSET   one picture held for COUNT film frames, likewise
//   video NAME FIRST COUNT   COUNT frames each of a picture of its own (30 fps video)
//   remove F ...             clip frames taken out after the pulldown (numbered before any
//                            is taken out)
// Scenes follow one another, each starting on a whole frame; a scene that ends inside a frame
// loses its last field. The clip is cut to whole windows of five.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/clip_fields.h"
#include "bench/velbrin_report.h"

namespace {

using namespace clipset;

// Rows of parity 0 from `top`, rows of parity 1 from `bottom`, in every plane.
Bytes Weave(const Bytes& top, const Bytes& bottom, Size s) {
  Bytes out(top);
  const size_t w = static_cast<size_t>(s.w);
  for (int y = 1; y < s.h; y += 2)
    std::memcpy(out.data() + static_cast<size_t>(y) * w, bottom.data() + static_cast<size_t>(y) * w,
                w);
  for (int plane = 0; plane < 2; ++plane) {
    const size_t base = s.Luma() + static_cast<size_t>(plane) * s.Luma() / 4;
    for (int y = 1; y < s.h / 2; y += 2) {
      const size_t row = base + static_cast<size_t>(y) * (w / 2);
      std::memcpy(out.data() + row, bottom.data() + row, w / 2);
    }
  }
  return out;
}

std::string Y4mHeader(Size s, const std::string& colour, char interlace) {
  return "YUV4MPEG2 W" + std::to_string(s.w) + " H" + std::to_string(s.h) + " F30000:1001 I" +
         interlace + " A1:1 C" + colour + "\n";
}

// ---- the truth ------------------------------------------------------------------------------

struct Truth {
  Size size;
  bool tff = true;
  std::vector<int> top;           // picture of each frame's top field
  std::vector<int> bottom;        // and of its bottom field
  std::vector<int> multiplicity;  // film frames that show each picture
  int best = 0;  // pictures a phase table with drop marks can bring out whole at 24 fps
};

void WriteTruth(const Truth& t, const std::string& path) {
  std::ofstream out(path);
  out << "size " << t.size.w << " " << t.size.h << "\norder " << (t.tff ? "tff" : "bff")
      << "\nbest " << t.best << "\n";
  for (size_t i = 0; i < t.multiplicity.size(); ++i)
    out << "picture " << i << " " << t.multiplicity[i] << "\n";
  for (size_t f = 0; f < t.top.size(); ++f)
    out << "frame " << f << " " << t.top[f] << " " << t.bottom[f] << "\n";
}

Truth ReadTruth(const std::string& path) {
  std::ifstream in(path);
  if (!in) Fail("cannot open " + path);
  Truth t;
  std::string key;
  while (in >> key) {
    if (key == "size")
      in >> t.size.w >> t.size.h;
    else if (key == "order") {
      std::string o;
      in >> o;
      t.tff = o == "tff";
    } else if (key == "best")
      in >> t.best;
    else if (key == "picture") {
      int id, m;
      in >> id >> m;
      t.multiplicity.push_back(m);
    } else if (key == "frame") {
      int f, a, b;
      in >> f >> a >> b;
      t.top.push_back(a);
      t.bottom.push_back(b);
    } else
      Fail(path + ": unknown line " + key);
  }
  return t;
}

// What frame f shows when passed through (woven = false) or woven with the frame before
// (the first frame with itself), as the plug-in builds it: a picture, or -1 when its two
// fields belong to different pictures. The field first in time comes from the frame before.
int Shows(const Truth& t, size_t f, bool woven) {
  if (!woven) return t.top[f] == t.bottom[f] ? t.top[f] : -1;
  const size_t p = f == 0 ? 0 : f - 1;
  const int top = t.tff ? t.top[f] : t.top[p];
  const int bottom = t.tff ? t.bottom[p] : t.bottom[f];
  return top == bottom ? top : -1;
}

// The best a phase table with drop marks can do at 24 fps: every frame woven or passed
// through, and any one frame of each window of five left out. Pictures come in order along
// the clip, so what has been shown is summed up by the latest picture and how often it was
// shown. Most pictures first, then fewest combed frames, then fewest repeats.
struct Plan {
  int pictures = 0;
  std::vector<bool> woven;
  std::vector<int> drops;
};

Plan BestPlan(const Truth& t) {
  struct Score {
    int pictures = 0, combed = 0, repeats = 0;
    bool operator<(const Score& o) const {
      if (pictures != o.pictures) return pictures < o.pictures;
      if (combed != o.combed) return combed > o.combed;
      return repeats > o.repeats;
    }
  };
  struct Node {
    Score score;
    std::pair<int, int> from;
    int drop = 0;
    unsigned mask = 0;
  };
  using State = std::pair<int, int>;  // latest picture shown, times shown
  const size_t n = t.top.size();
  std::vector<std::map<State, Node>> layers(n / 5 + 1);
  layers[0][{-1, 0}] = Node{};
  for (size_t w = 0; w < n / 5; ++w) {
    for (const auto& [state, node] : layers[w]) {
      for (int drop = 0; drop < 5; ++drop) {
        for (unsigned mask = 0; mask < 32; ++mask) {
          State s = state;
          Score sc = node.score;
          for (int i = 0; i < 5; ++i) {
            if (i == drop) continue;
            const int pic = Shows(t, w * 5 + static_cast<size_t>(i), (mask >> i) & 1);
            if (pic < 0)
              ++sc.combed;
            else if (pic > s.first) {
              ++sc.pictures;
              s = {pic, 1};
            } else if (pic == s.first) {
              if (++s.second > t.multiplicity[static_cast<size_t>(pic)]) ++sc.repeats;
            } else
              ++sc.repeats;
          }
          auto [it, fresh] = layers[w + 1].try_emplace(s);
          if (fresh || it->second.score < sc) it->second = Node{sc, state, drop, mask};
        }
      }
    }
  }
  auto best = layers[n / 5].begin();
  for (auto it = layers[n / 5].begin(); it != layers[n / 5].end(); ++it)
    if (best->second.score < it->second.score) best = it;
  Plan plan;
  plan.pictures = best->second.score.pictures;
  plan.woven.assign(n, false);
  State s = best->first;
  for (size_t w = n / 5; w-- > 0;) {
    const Node& node = layers[w + 1].at(s);
    plan.drops.push_back(static_cast<int>(w * 5) + node.drop);
    for (int i = 0; i < 5; ++i) plan.woven[w * 5 + static_cast<size_t>(i)] = (node.mask >> i) & 1;
    s = node.from;
  }
  std::reverse(plan.drops.begin(), plan.drops.end());
  return plan;
}

// ---- make -----------------------------------------------------------------------------------

int Make(const std::string& recipePath, const std::string& dir) {
  std::ifstream recipe(recipePath);
  if (!recipe) Fail("cannot open " + recipePath);
  Size size;
  bool tff = true;
  std::map<std::string, std::string> sources;
  std::vector<std::pair<std::string, int>> fields;      // source picture of each field, in time
  std::vector<std::pair<std::string, int>> filmFrames;  // one per film frame, for repeats
  std::vector<int> removed;
  std::string line;
  // The 2-3 cycle of ten fields: which of its four pictures each field shows.
  constexpr std::array<int, 10> kSlot = {0, 0, 1, 1, 1, 2, 2, 3, 3, 3};
  while (std::getline(recipe, line)) {
    std::istringstream in(line);
    std::string key;
    if (!(in >> key) || key[0] == '#') continue;
    if (key == "size")
      in >> size.w >> size.h;
    else if (key == "order") {
      std::string o;
      in >> o;
      tff = o == "tff";
    } else if (key == "source") {
      std::string name, file;
      in >> name >> file;
      sources[name] = file;
    } else if (key == "film" || key == "still" || key == "video") {
      std::string name;
      int first = 0, count = 0, offset = 0;
      in >> name >> first >> count;
      if (key != "video") in >> offset;
      if (!sources.count(name)) Fail("unknown source " + name);
      const size_t start = fields.size();
      if (key == "video") {
        for (int i = 0; i < count; ++i) {
          fields.insert(fields.end(), 2, {name, first + i});
          filmFrames.push_back({name, first + i});
        }
      } else {
        int picture = 0;
        for (int q = offset;; ++q) {
          if (q > offset &&
              kSlot[static_cast<size_t>(q % 10)] != kSlot[static_cast<size_t>((q - 1) % 10)])
            ++picture;
          if (picture == count) break;
          fields.push_back({name, key == "still" ? first : first + picture});
        }
        for (int i = 0; i < count; ++i)
          filmFrames.push_back({name, key == "still" ? first : first + i});
      }
      if ((fields.size() - start) % 2) fields.pop_back();
    } else if (key == "remove") {
      int f;
      while (in >> f) removed.push_back(f);
    } else
      Fail(recipePath + ": unknown statement " + key);
  }
  if (size.w <= 0 || size.w % 2 || size.h <= 0 || size.h % 4) Fail("bad size");

  std::map<std::pair<std::string, int>, Bytes> cache;
  auto load = [&](const std::pair<std::string, int>& key) -> const Bytes& {
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    std::FILE* f = std::fopen(sources.at(key.first).c_str(), "rb");
    if (!f) Fail("cannot open " + sources.at(key.first));
    Bytes b(size.Picture());
    const long at = static_cast<long>(size.Picture()) * key.second;
    if (std::fseek(f, at, SEEK_SET) != 0 || std::fread(b.data(), 1, b.size(), f) != b.size())
      Fail(key.first + ": no picture " + std::to_string(key.second));
    std::fclose(f);
    return cache.emplace(key, std::move(b)).first->second;
  };

  // Frames of two fields each, the first in time in the top rows for tff; then the frames
  // taken out, and the clip cut to whole windows.
  std::vector<std::pair<size_t, size_t>> frames;  // field index of the top and bottom rows
  for (size_t i = 0; i + 1 < fields.size(); i += 2)
    frames.push_back(tff ? std::pair{i, i + 1} : std::pair{i + 1, i});
  std::sort(removed.begin(), removed.end(), std::greater<>());
  for (int f : removed) {
    if (f < 0 || static_cast<size_t>(f) >= frames.size())
      Fail("no frame " + std::to_string(f) + " to remove");
    frames.erase(frames.begin() + f);
  }
  frames.resize(frames.size() - frames.size() % 5);

  // Pictures numbered by their content, in the order the clip first shows them: a held
  // picture, or a source that repeats itself, is one picture.
  std::unordered_map<uint64_t, int> idOfHash;
  std::map<std::pair<std::string, int>, int> idOfSource;
  std::vector<const Bytes*> pictures;
  auto idOf = [&](const std::pair<std::string, int>& key) {
    auto known = idOfSource.find(key);
    if (known != idOfSource.end()) return known->second;
    const Bytes& b = load(key);
    auto [it, fresh] = idOfHash.try_emplace(Hash(b), static_cast<int>(pictures.size()));
    if (fresh) pictures.push_back(&b);
    idOfSource[key] = it->second;
    return it->second;
  };
  Truth t;
  t.size = size;
  t.tff = tff;
  for (auto [top, bottom] : frames) {
    // The field first in time is numbered first, so that numbers follow the film.
    const int first = idOf(fields[std::min(top, bottom)]);
    const int second = idOf(fields[std::max(top, bottom)]);
    t.top.push_back(top < bottom ? first : second);
    t.bottom.push_back(top < bottom ? second : first);
  }
  t.multiplicity.assign(pictures.size(), 0);
  for (const auto& key : filmFrames) {
    auto it = idOfSource.find(key);
    if (it != idOfSource.end()) ++t.multiplicity[static_cast<size_t>(it->second)];
  }
  const Plan plan = BestPlan(t);
  t.best = plan.pictures;
  WriteTruth(t, dir + "/truth.txt");

  std::FILE* film = std::fopen((dir + "/film.yuv").c_str(), "wb");
  for (const Bytes* b : pictures) std::fwrite(b->data(), 1, b->size(), film);
  std::fclose(film);
  std::FILE* clip = std::fopen((dir + "/clip.y4m").c_str(), "wb");
  const std::string header = Y4mHeader(size, "420mpeg2", tff ? 't' : 'b');
  std::fwrite(header.data(), 1, header.size(), clip);
  for (size_t f = 0; f < frames.size(); ++f) {
    const Bytes frame = Weave(*pictures[static_cast<size_t>(t.top[f])],
                              *pictures[static_cast<size_t>(t.bottom[f])], size);
    std::fputs("FRAME\n", clip);
    std::fwrite(frame.data(), 1, frame.size(), clip);
  }
  std::fclose(clip);
  std::ofstream phases(dir + "/best.phases", std::ios::binary);
  for (bool w : plan.woven) phases.put(w ? '\0' : '\2');
  std::ofstream drops(dir + "/best.drops");
  for (size_t i = 0; i < plan.drops.size(); ++i) drops << (i ? "," : "") << plan.drops[i];
  drops << "\n";
  int whole = 0;
  for (size_t p = 0; p < pictures.size(); ++p) {
    bool top = false, bottom = false;
    for (size_t f = 0; f < t.top.size(); ++f) {
      top |= t.top[f] == static_cast<int>(p);
      bottom |= t.bottom[f] == static_cast<int>(p);
    }
    whole += top && bottom;
  }
  std::printf("%zu frames, %zu pictures, %d with both fields, %d at best at 24 fps\n",
              frames.size(), pictures.size(), whole, plan.pictures);
  return 0;
}

// ---- score ----------------------------------------------------------------------------------

// Which film picture a field of an output frame is. Lossless: the picture with the same
// bytes in that field. Lossy: first the field of the clip with the same bytes (a remover that
// moves fields about copies them unchanged), whose picture the truth tells; failing that, the
// picture nearest in luma, if the next nearest is at least kMargin times as far (in squared
// error, so 10 log10 kMargin dB of PSNR). -1: none clearly.
constexpr double kMargin = 2.0;

struct Nearness {
  double psnr = 99;      // of the nearest picture
  double marginDb = 99;  // how much nearer it is than the next
  bool byCopy = true;    // found as a field of the clip, not by nearness
};

class FieldMatcher {
 public:
  FieldMatcher(const std::vector<Bytes>& film, const Truth& t, const std::string& lossyClip)
      : size_(t.size), lossy_(!lossyClip.empty()) {
    const Size s = t.size;
    const bool lossy = lossy_;
    if (lossy) {
      Y4mIn clip(lossyClip);
      Bytes frame;
      for (size_t f = 0; clip.Next(frame); ++f) {
        if (f >= t.top.size()) Fail(lossyClip + ": longer than the truth");
        hashes_[0].try_emplace(Hash(FieldOf(frame, s, 0)), t.top[f]);
        hashes_[1].try_emplace(Hash(FieldOf(frame, s, 1)), t.bottom[f]);
      }
    }
    for (size_t parity = 0; parity < 2; ++parity) {
      for (size_t p = 0; p < film.size(); ++p) {
        Bytes field = FieldOf(film[p], s, parity);
        if (lossy) {
          field.resize(s.Luma() / 2);
          prints_[parity].push_back(Print(field));
          luma_[parity].push_back(std::move(field));
        } else
          hashes_[parity].try_emplace(Hash(field), static_cast<int>(p));
      }
    }
  }

  int Match(const Bytes& frame, size_t parity, Nearness* near_) const {
    Bytes field = FieldOf(frame, size_, parity);
    auto it = hashes_[parity].find(Hash(field));
    if (it != hashes_[parity].end() || !lossy_)
      return it == hashes_[parity].end() ? -1 : it->second;
    near_->byCopy = false;
    field.resize(size_.Luma() / 2);
    const std::vector<float> print = Print(field);
    std::vector<std::pair<double, size_t>> near;
    for (size_t p = 0; p < prints_[parity].size(); ++p) {
      double d = 0;
      for (size_t i = 0; i < print.size(); ++i)
        d += (print[i] - prints_[parity][p][i]) * (print[i] - prints_[parity][p][i]);
      near.push_back({d, p});
    }
    const size_t keep = std::min<size_t>(4, near.size());
    std::partial_sort(near.begin(), near.begin() + static_cast<long>(keep), near.end());
    near.resize(keep);
    for (auto& [d, p] : near) {
      d = 0;
      const Bytes& ref = luma_[parity][p];
      for (size_t i = 0; i < field.size(); ++i) {
        const double e = field[i] - ref[i];
        d += e * e;
      }
    }
    std::sort(near.begin(), near.end());
    const double mse = near[0].first / static_cast<double>(field.size());
    near_->psnr = mse > 0 ? 10 * std::log10(255.0 * 255.0 / mse) : 99;
    if (near.size() > 1 && near[0].first > 0)
      near_->marginDb = 10 * std::log10(near[1].first / near[0].first);
    if (near.size() > 1 && near[1].first < kMargin * near[0].first) return -1;
    return static_cast<int>(near[0].second);
  }

 private:
  // Means of 64 x 32 blocks of a field's luma: cheap to compare against every picture.
  std::vector<float> Print(const Bytes& luma) const {
    const size_t w = static_cast<size_t>(size_.w), h = static_cast<size_t>(size_.h) / 2;
    const size_t bw = w / 64, bh = h / 32;
    std::vector<float> out(64 * 32, 0.f);
    for (size_t by = 0; by < 32; ++by)
      for (size_t bx = 0; bx < 64; ++bx) {
        uint32_t sum = 0;
        for (size_t y = by * bh; y < (by + 1) * bh; ++y)
          for (size_t x = bx * bw; x < (bx + 1) * bw; ++x) sum += luma[y * w + x];
        out[by * 64 + bx] = static_cast<float>(sum) / static_cast<float>(bw * bh);
      }
    return out;
  }

  Size size_;
  bool lossy_;
  std::array<std::unordered_map<uint64_t, int>, 2> hashes_;
  std::array<std::vector<std::vector<float>>, 2> prints_;
  std::array<std::vector<Bytes>, 2> luma_;
};

int Score(const std::string& dir, const std::string& outPath, const std::string& lossyClip,
          const std::string& reportPath, bool verbose) {
  const bool lossy = !lossyClip.empty();
  const Truth t = ReadTruth(dir + "/truth.txt");
  std::vector<Bytes> film(t.multiplicity.size(), Bytes(t.size.Picture()));
  {
    std::FILE* f = std::fopen((dir + "/film.yuv").c_str(), "rb");
    if (!f) Fail("cannot open film.yuv");
    for (Bytes& b : film)
      if (std::fread(b.data(), 1, b.size(), f) != b.size()) Fail("film.yuv cut short");
    std::fclose(f);
  }
  const FieldMatcher matcher(film, t, lossyClip);
  Y4mIn out(outPath);
  if (out.size.w != t.size.w || out.size.h != t.size.h) Fail(outPath + ": not the clip's size");

  std::vector<int> shown(film.size(), 0);
  std::vector<size_t> combedOut;  // output frame numbers
  int unclear = 0, frames = 0, byNearness = 0;
  double worstPsnr = 99, leastMargin = 99;
  Bytes frame;
  while (out.Next(frame)) {
    Nearness nearTop, nearBottom;
    const int top = matcher.Match(frame, 0, &nearTop);
    const int bottom = matcher.Match(frame, 1, &nearBottom);
    if (verbose) std::fprintf(stderr, "output frame %d: top %d, bottom %d\n", frames, top, bottom);
    if (top >= 0 && top == bottom) {
      ++shown[static_cast<size_t>(top)];
      worstPsnr = std::min({worstPsnr, nearTop.psnr, nearBottom.psnr});
      byNearness += !nearTop.byCopy + !nearBottom.byCopy;
      leastMargin = std::min({leastMargin, nearTop.marginDb, nearBottom.marginDb});
    } else if (top < 0 || bottom < 0)
      ++unclear;
    else
      combedOut.push_back(static_cast<size_t>(frames));
    ++frames;
  }

  std::vector<bool> hasTop(film.size()), hasBottom(film.size());
  for (size_t f = 0; f < t.top.size(); ++f) {
    hasTop[static_cast<size_t>(t.top[f])] = true;
    hasBottom[static_cast<size_t>(t.bottom[f])] = true;
  }
  int whole = 0, recovered = 0, repeats = 0;
  std::vector<size_t> lost;
  for (size_t p = 0; p < film.size(); ++p) {
    repeats += std::max(0, shown[p] - t.multiplicity[p]);
    if (!hasTop[p] || !hasBottom[p]) continue;
    ++whole;
    if (shown[p])
      ++recovered;
    else
      lost.push_back(p);
  }

  // With the report: is every combed output frame among the frames it says will comb, and
  // every lost picture in a window it says loses one or in a frame it says will comb?
  std::string listed;
  if (!reportPath.empty()) {
    const VelbrinReport r = ReadVelbrinReport(reportPath);
    const std::vector<int> kept = KeptFrames(r, static_cast<int>(t.top.size()));
    int unlisted = 0;
    for (size_t o : combedOut) {
      if (o >= kept.size() || (!r.Names(r.combed, kept[o]) && !r.Names(r.toInspect, kept[o]))) {
        ++unlisted;
        std::fprintf(stderr, "unlisted: output frame %zu (clip frame %d) combs\n", o,
                     o < kept.size() ? kept[o] : 0);
      }
    }
    for (size_t p : lost) {
      bool said = false;
      for (size_t f = 0; f < t.top.size() && !said; ++f) {
        if (t.top[f] != static_cast<int>(p) && t.bottom[f] != static_cast<int>(p)) continue;
        for (const ReportWindow& w : r.windows)
          said |= w.losesPicture && f >= static_cast<size_t>(w.first) &&
                  f < static_cast<size_t>(w.first) + 5;
        for (const std::vector<int>* named : {&r.combed, &r.toInspect})
          for (int c : *named)
            said |= static_cast<size_t>(c) == f || static_cast<size_t>(c) == f + 1;
      }
      if (!said) {
        ++unlisted;
        std::fprintf(stderr, "unlisted: picture %zu lost\n", p);
      }
    }
    listed = " unlisted=" + std::to_string(unlisted);
  }
  std::printf(
      "frames=%d pictures=%d best=%d recovered=%d lost=%d forced=%d repeats=%d combed=%zu "
      "unclear=%d%s",
      frames, whole, t.best, recovered, whole - recovered, whole - t.best, repeats,
      combedOut.size(), unclear, listed.c_str());
  if (lossy) std::printf(" by_nearness=%d", byNearness);
  if (byNearness) std::printf(" worst_psnr=%.1f least_margin_db=%.1f", worstPsnr, leastMargin);
  std::printf("\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::vector<std::string> a(argv + 1, argv + argc);
    if (a.size() == 3 && a[0] == "make") return Make(a[1], a[2]);
    if (a.size() >= 3 && a[0] == "score") {
      std::string lossy;
      bool verbose = false;
      std::string report;
      for (size_t i = 3; i < a.size(); ++i) {
        if (a[i] == "--verbose")
          verbose = true;
        else if (a[i] == "--lossy" && i + 1 < a.size())
          lossy = a[++i];
        else if (a[i] == "--report" && i + 1 < a.size())
          report = a[++i];
        else
          Fail("unknown option " + a[i]);
      }
      return Score(a[1], a[2], lossy, report, verbose);
    }
    std::fprintf(stderr,
                 "usage: cadence_clips make RECIPE DIR| score DIR OUT.y4m "
                 "[--lossy CLIP.y4m] [--report R.json] [--verbose]\n");
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "cadence_clips: %s\n", e.what());
    return 1;
  }
}
