// Clips made by 3:2 pulldown of moving pictures, with the picture behind every field known,
// so a test can tell exactly which frames the plug-in would show whole.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "analysis/field_measures.h"
#include "analysis/luma_plane.h"

namespace analysis::testing {

struct Clip {
  std::vector<LumaPlane<uint8_t>> frames;
  // The film picture in the even and in the odd rows of every frame.
  std::vector<std::array<int32_t, 2>> fields;
};

// What the pictures show.
enum class Scene {
  kPan,          // a steady pan: smooth from row to row, so only fields of different
                 // pictures side by side comb
  kSmallObject,  // a small block crossing a flat ground: the mean change of a frame is
                 // below noise, though the block moves well clear of it
  kRowCreep,     // short lines over a flat ground moving down one row a picture: a field of
                 // one picture is the other field of the next, so a weave of two never combs
  kFineScroll,   // a fine pattern of cells scrolled up a row a picture: a whole picture combs
                 // as it stands, and a weave of two neighbours repeats a row and combs nowhere
  kFaintFade,    // a soft pattern fading in by a third of a percent a picture: below noise in
                 // the mean change, no sample moving far
  kSlowTurn,     // a soft pattern turning slowly behind fine still lines: both fields change
                 // alike, and a weave of two pictures combs hardly more than one as it stands
};

// Picture `picture` of a scene.
LumaPlane<uint8_t> FilmPicture(int32_t picture, int32_t width, int32_t height,
                               Scene scene = Scene::kPan);

// Pictures first, first + 1, ... put through 3:2 pulldown (two fields, three, two, three, ...)
// into `frames` frames, the first `skipFrames` frames of the pattern left out so that the
// clip starts anywhere in the cadence. With topFirst the field first in time goes to the
// even rows. Each picture is held for `hold` film frames, as animation drawn on twos or threes.
Clip Telecine(int32_t first, int32_t frames, int32_t skipFrames, bool topFirst, int32_t width = 96,
              int32_t height = 64, Scene scene = Scene::kPan, int32_t hold = 1);

// `count` frames of video made at `rate` pictures a second and carried at 30: each frame
// whole; at 30 a new picture in every frame, at 25 the same picture in two frames running once
// in six.
Clip Video(int32_t first, int32_t count, int32_t width = 96, int32_t height = 64,
           Scene scene = Scene::kPan, int32_t rate = 30);

// `count` frames of video at 30 pictures a second a field out of step: the pictures, each held
// for `hold` frames' worth of fields, start a field late, so that a frame holds the last field
// of one picture and the first of the next wherever the picture changes.
Clip Shifted(int32_t first, int32_t count, bool topFirst, int32_t width = 96, int32_t height = 64,
             Scene scene = Scene::kPan, int32_t hold = 1);

// `count` frames of one picture.
Clip Still(int32_t picture, int32_t count, int32_t width = 96, int32_t height = 64);

void Append(Clip& clip, const Clip& more);

// Every frame measured against the one before (frame 0 against itself).
std::vector<FrameMeasures> Measure(const Clip& clip);

// The pictures behind the even and odd rows of the frame the plug-in builds at `frame`.
std::array<int32_t, 2> Shown(const Clip& clip, int32_t frame, int32_t phase, bool swapped);

}  // namespace analysis::testing
