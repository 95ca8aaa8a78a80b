#include "synthetic_telecine.h"

#include <cmath>

namespace analysis::testing {

namespace {

uint8_t Sample(int32_t picture, int32_t x, int32_t y, int32_t width, int32_t height, Scene scene) {
  switch (scene) {
    case Scene::kPan: {
      const double pan = x - 3.0 * picture;
      return static_cast<uint8_t>(std::lround(128.0 +
                                              55.0 * std::sin(0.23 * pan) * std::cos(0.05 * y) +
                                              23.0 * std::sin(0.07 * pan + 0.09 * y)));
    }
    case Scene::kSmallObject: {
      const int32_t left = 4 + (3 * picture) % (width - 12);
      const bool inside = x >= left && x < left + 6 && y >= height / 3 && y < height / 3 + 6;
      return inside ? static_cast<uint8_t>(x % 2 ? 190 : 230) : 60;
    }
    case Scene::kRowCreep: {
      const int32_t row = (y - picture) % 17;
      return row == 0 && x >= width / 3 && x < width / 3 + 12 ? 210 : 90;
    }
    case Scene::kFineScroll: {
      // Rows of dark and light cells that no two rows share, as a cellular automaton draws.
      const uint32_t row = static_cast<uint32_t>(y + picture);
      const uint32_t cell = static_cast<uint32_t>(x / 3);
      const uint32_t hash = (row * 2654435761u) ^ (cell * 40503u) ^ (row * cell * 97u);
      return (hash >> 13) % 2 ? 220 : 40;
    }
    case Scene::kFaintFade:
      return static_cast<uint8_t>(std::lround(
          (0.5 + 0.003 * picture) * (140.0 + 90.0 * std::sin(0.2 * x) * std::cos(0.15 * y))));
    case Scene::kSlowTurn: {
      const double angle = 0.004 * picture;
      const double u = (x - width / 2.0) * std::cos(angle) + (y - height / 2.0) * std::sin(angle);
      const double v = (y - height / 2.0) * std::cos(angle) - (x - width / 2.0) * std::sin(angle);
      return static_cast<uint8_t>(std::lround(118.0 + 45.0 * std::sin(0.21 * u) +
                                              35.0 * std::cos(0.17 * v) + 24.0 * (y % 2)));
    }
  }
  return 0;
}

}  // namespace

LumaPlane<uint8_t> FilmPicture(int32_t picture, int32_t width, int32_t height, Scene scene) {
  LumaPlane<uint8_t> plane;
  plane.width = width;
  plane.height = height;
  plane.samples.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      plane.samples[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
          Sample(picture, x, y, width, height, scene);
  return plane;
}

namespace {

// A frame whose even rows show picture `even` and whose odd rows show picture `odd`.
LumaPlane<uint8_t> Interleave(int32_t even, int32_t odd, int32_t width, int32_t height,
                              Scene scene) {
  LumaPlane<uint8_t> plane = FilmPicture(even, width, height, scene);
  if (odd == even) return plane;
  const LumaPlane<uint8_t> other = FilmPicture(odd, width, height, scene);
  for (int32_t y = 1; y < height; y += 2)
    for (int32_t x = 0; x < width; ++x) {
      const size_t i = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
      plane.samples[i] = other.samples[i];
    }
  return plane;
}

void AddFrame(Clip& clip, int32_t even, int32_t odd, int32_t width, int32_t height,
              Scene scene = Scene::kPan) {
  clip.frames.push_back(Interleave(even, odd, width, height, scene));
  clip.fields.push_back({even, odd});
}

}  // namespace

Clip Telecine(int32_t first, int32_t frames, int32_t skipFrames, bool topFirst, int32_t width,
              int32_t height, Scene scene, int32_t hold) {
  // Fields in time order: two of the first film frame, three of the next, and so on.
  std::vector<int32_t> timeline;
  const size_t needed = 2 * static_cast<size_t>(frames + skipFrames);
  for (int32_t film = 0; timeline.size() < needed; ++film)
    timeline.insert(timeline.end(), film % 2 == 0 ? 2 : 3, first + film / hold);
  Clip clip;
  for (int32_t k = skipFrames; k < skipFrames + frames; ++k) {
    const int32_t earlier = timeline[2 * static_cast<size_t>(k)];
    const int32_t later = timeline[2 * static_cast<size_t>(k) + 1];
    AddFrame(clip, topFirst ? earlier : later, topFirst ? later : earlier, width, height, scene);
  }
  return clip;
}

Clip Video(int32_t first, int32_t count, int32_t width, int32_t height, Scene scene, int32_t rate) {
  Clip clip;
  for (int32_t k = 0; k < count; ++k) {
    const int32_t picture = first + k * rate / 30;
    AddFrame(clip, picture, picture, width, height, scene);
  }
  return clip;
}

Clip Shifted(int32_t first, int32_t count, bool topFirst, int32_t width, int32_t height,
             Scene scene, int32_t hold) {
  Clip clip;
  // Field t in time shows picture (t + 1) / (2 * hold): one field of the first picture, then
  // every picture's fields.
  const auto at = [&](int32_t t) { return first + (t + 1) / (2 * hold); };
  for (int32_t k = 0; k < count; ++k) {
    const int32_t earlier = at(2 * k);
    const int32_t later = at(2 * k + 1);
    AddFrame(clip, topFirst ? earlier : later, topFirst ? later : earlier, width, height, scene);
  }
  return clip;
}

Clip Still(int32_t picture, int32_t count, int32_t width, int32_t height) {
  Clip clip;
  for (int32_t k = 0; k < count; ++k) AddFrame(clip, picture, picture, width, height);
  return clip;
}

void Append(Clip& clip, const Clip& more) {
  clip.frames.insert(clip.frames.end(), more.frames.begin(), more.frames.end());
  clip.fields.insert(clip.fields.end(), more.fields.begin(), more.fields.end());
}

std::vector<FrameMeasures> Measure(const Clip& clip) {
  std::vector<FrameMeasures> measures;
  for (size_t f = 0; f < clip.frames.size(); ++f)
    measures.push_back(MeasureFrame(clip.frames[f > 0 ? f - 1 : 0], clip.frames[f]));
  return measures;
}

std::array<int32_t, 2> Shown(const Clip& clip, int32_t frame, int32_t phase, bool swapped) {
  const auto& current = clip.fields[static_cast<size_t>(frame)];
  if (phase >= 2) return current;
  const auto& previous = clip.fields[static_cast<size_t>(frame > 0 ? frame - 1 : 0)];
  return swapped ? std::array<int32_t, 2>{current[0], previous[1]}
                 : std::array<int32_t, 2>{previous[0], current[1]};
}

}  // namespace analysis::testing
