// Which frame each window of five of a 24 fps save leaves out, chosen for the whole clip at
// once. A drop loses its picture unless a neighbour that stays shows it, and that neighbour may
// lie in the next window or the one before, so the choices of neighbouring windows depend on
// each other: a shortest path over pairs of neighbouring windows' drops. A repeat left by a
// break or a loss can sometimes be pushed along a chain of marks to a frame that may go (one
// that combs, or a repeat). What each choice leaves out is the plug-in's own decision on the
// table velbrin-cli gives it.
#pragma once

#include <compare>
#include <cstdint>
#include <span>
#include <vector>

#include "analysis/edit_save.h"
#include "analysis/phase_search.h"

namespace analysis {

// What a plan's save gives, compared in order: pictures lost first, since a loss stays in
// every save. Then the frames that show a picture badly (a picture written again, a frame that
// combs and stays) together with the drop marks an editor user must set (and key presses that
// move a drop past the clip's end): a flaw is worth kMarksPerFlaw marks, and where both weigh
// the same the fewer marks win, so a flaw is mended by up to three marks (a chain that pushes
// a repeat along three windows to a frame that may go) and never by a longer chain. Saves that
// give the same pictures take the fewest marks.
struct PlanCost {
  static constexpr int32_t kMarksPerFlaw = 4;
  int32_t lost = 0;
  int32_t flawed = 0;  // pictures written twice, and frames that comb and stay
  int32_t marks = 0;

  int32_t Weighed() const { return kMarksPerFlaw * flawed + marks; }
  std::strong_ordering operator<=>(const PlanCost& o) const {
    if (lost != o.lost) return lost <=> o.lost;
    if (Weighed() != o.Weighed()) return Weighed() <=> o.Weighed();
    return marks <=> o.marks;
  }
  bool operator==(const PlanCost& o) const { return (*this <=> o) == 0; }
  PlanCost operator+(const PlanCost& o) const {
    return {lost + o.lost, flawed + o.flawed, marks + o.marks};
  }
};

// What the plan goes by, per frame of the clip.
struct FrameFacts {
  std::vector<bool> combs;    // the picture the plug-in makes of the frame combs
  std::vector<bool> repeats;  // it shows whole the picture the frame before shows whole
  std::vector<bool> held;     // it shows it because the film held it (a still, animation)
  // It weaves a field of the frame before, shown as it stands, into a whole picture: so it
  // shows whatever whole picture that frame shows, however the frames' other fields differ.
  std::vector<bool> wovenOn;
};

// A stretch of a longer clip planned on its own, as a clip read once is planned a stretch at a
// time: the drops of its first windows are decided already, and the clip may go on after its
// last frame, which a drop there is not planned as the end of.
struct PlanStretch {
  std::vector<int32_t> decidedDrops;  // of the stretch's first windows; -1: past the clip's end
  bool goesOn = false;
};

// One window of five frames of the save, counted from the clip's first frame.
struct DropWindow {
  int32_t first = 0;
  int32_t dropped = 0;        // the frame the save leaves out; -1: none of the clip's
  bool marked = false;        // a drop mark moves the drop off the default frame
  bool losesPicture = false;  // no frame that stays shows the dropped frame's picture
  bool keepsRepeat = false;   // a repeated picture is written twice
  int32_t repeatsKept = 0;    // how many frames of the window write a picture again
};

struct DropPlan {
  // The phases to give the plug-in: those found, but where the clip ends inside a window,
  // frames of phase 4 there may take phase 3 (passed through all the same), so that the
  // window's drop falls past the clip's end rather than on a picture of its own.
  std::vector<uint8_t> phases;
  std::vector<int32_t> marks;       // frames to mark, in order
  std::vector<DropWindow> windows;  // every window of the save
};

class DropPlanner {
 public:
  DropPlanner(const FrameFacts& facts, std::span<const uint8_t> phases,
              const SearchSettings& settings, const PlanStretch& stretch = {});
  DropPlan Plan() const;

 private:
  static constexpr int32_t kNone = -1;  // nothing of the clip is left out
  enum class Way : uint8_t { kDefault, kMark, kPastTheEnd };
  struct Choice {
    int32_t dropped;
    Way way;
  };

  int32_t Windows() const { return static_cast<int32_t>(firstChoice_.size()) - 1; }
  // Window w's choices; window -1, before the clip, has the one choice of dropping nothing.
  size_t Count(int32_t w) const;
  int32_t Dropped(int32_t w, size_t choice) const;
  int32_t Loss(int32_t a, int32_t b, int32_t c) const;
  int32_t Twice(int32_t w, int32_t a, int32_t b) const;
  PlanCost Own(int32_t w, size_t choice) const;
  std::vector<uint8_t> LoweredAtTheEnd() const;

  const FrameFacts& facts_;
  std::span<const uint8_t> phases_;
  bool goesOn_;  // the clip goes on past the last frame given
  int32_t frames_;
  std::vector<Choice> choices_;      // every window's in turn: the default first
  std::vector<size_t> firstChoice_;  // window w's are [firstChoice_[w], firstChoice_[w + 1])
};

}  // namespace analysis
