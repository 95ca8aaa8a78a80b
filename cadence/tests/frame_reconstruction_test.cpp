// Building an output frame: the weave of phases 0 and 1 in either field order, the pass
// through of every other phase, the order of the fetches, and the bytes left untouched.
#include "cadence/frame_reconstruction.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "cadence/phase_table.h"
#include "cadence_fixture.h"
#include "source_pictures.h"

namespace cadence {
namespace {

using test::BlankOutput;
using test::DefaultPattern;
using test::Entries;
using test::ExpectedOutput;
using test::ImageOf;
using test::kCanary;
using test::Layout;
using test::LoadTable;
using test::MakePicture;
using test::Picture;
using test::RecordingSources;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Request = RecordingSources::Request;

struct PhaseCase {
  const char* name;
  uint8_t phase;
  bool fieldOrderSwapped;
  bool woven;
};

const PhaseCase kPhaseCases[] = {
    {"Phase0", 0, false, true},     {"Phase0Swapped", 0, true, true},
    {"Phase1", 1, false, true},     {"Phase1Swapped", 1, true, true},
    {"Phase2", 2, false, false},    {"Phase3Swapped", 3, true, false},
    {"Phase4", 4, false, false},    {"Phase4Swapped", 4, true, false},
    {"Restored5", 5, false, false}, {"Restored255Swapped", 255, true, false},
};

// Pitches above the width leave a gap after each row; equal ones make the rows contiguous.
const Layout kLayouts[] = {
    {"OddHeightPadded", 3, 5, 4},  {"EvenHeightPadded", 2, 4, 5}, {"OddHeightPacked", 2, 3, 2},
    {"EvenHeightPacked", 3, 4, 3}, {"OneRow", 4, 1, 6},           {"NoRows", 3, 0, 4},
};

class WeaveTest : public test::CadenceTestWithParam<std::tuple<PhaseCase, Layout>> {};

TEST_P(WeaveTest, TakesEachRowFromPreviousOrCurrentPicture) {
  const PhaseCase& c = std::get<0>(GetParam());
  const Layout& layout = std::get<1>(GetParam());
  constexpr int32_t kFrame = 6;
  Entries entries = DefaultPattern(8);
  entries[kFrame] = c.phase;
  LoadTable(table, entries);
  RecordingSources sources;
  sources.Add(kFrame - 1, MakePicture(layout, 0x10));
  sources.Add(kFrame, MakePicture(layout, 0x60));
  const Picture previous = MakePicture(layout, 0x10);
  const Picture current = MakePicture(layout, 0x60);
  Picture out = BlankOutput(layout);

  ReconstructFrame(table, ImageOf(out, layout), kFrame, c.fieldOrderSwapped, sources);

  if (c.woven)
    EXPECT_THAT(sources.requests, ElementsAre(Request{kFrame, -1}, Request{kFrame, 0}));
  else
    EXPECT_THAT(sources.requests, ElementsAre(Request{kFrame, 0}));
  const Picture expected = ExpectedOutput(layout, [&](int32_t row) -> const Picture& {
    const bool fromPrevious = c.woven && ((row % 2 == 0) != c.fieldOrderSwapped);
    return fromPrevious ? previous : current;
  });
  EXPECT_EQ(out, expected);
}

std::string WeaveName(const ::testing::TestParamInfo<WeaveTest::ParamType>& row) {
  return std::string(std::get<0>(row.param).name) + "_" + std::get<1>(row.param).name;
}

INSTANTIATE_TEST_SUITE_P(PhasesByLayouts, WeaveTest,
                         ::testing::Combine(::testing::ValuesIn(kPhaseCases),
                                            ::testing::ValuesIn(kLayouts)),
                         WeaveName);

class ReconstructFrameTest : public test::CadenceTest {};

TEST_F(ReconstructFrameTest, FrameZeroOfDefaultPatternWeavesPictureBeforeIt) {
  const Layout layout = {"", 2, 3, 3};
  table.Allocate(12);
  table.Reset();
  RecordingSources sources;
  sources.Add(-1, MakePicture(layout, 0x10));
  sources.Add(0, MakePicture(layout, 0x60));
  Picture out = BlankOutput(layout);

  ReconstructFrame(table, ImageOf(out, layout), 0, false, sources);

  EXPECT_THAT(sources.requests, ElementsAre(Request{0, -1}, Request{0, 0}));
  const Picture previous = MakePicture(layout, 0x10);
  const Picture current = MakePicture(layout, 0x60);
  EXPECT_EQ(out, ExpectedOutput(layout, [&](int32_t row) -> const Picture& {
              return row % 2 == 0 ? previous : current;
            }));
}

TEST_F(ReconstructFrameTest, FramesPastTableTakeExtrapolatedPhase) {
  // A last entry of 3 gives frames 5 to 9 the phases 4 0 1 2 3.
  const Layout layout = {"", 1, 2, 1};
  LoadTable(table, {0, 0, 0, 0, 3});
  const struct {
    int32_t frame;
    bool woven;
  } rows[] = {{5, false}, {6, true}, {7, true}, {8, false}, {9, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.frame);
    RecordingSources sources;
    sources.Add(row.frame - 1, MakePicture(layout, 0x10));
    sources.Add(row.frame, MakePicture(layout, 0x60));
    Picture out = BlankOutput(layout);
    ReconstructFrame(table, ImageOf(out, layout), row.frame, false, sources);
    if (row.woven)
      EXPECT_THAT(sources.requests, ElementsAre(Request{row.frame, -1}, Request{row.frame, 0}));
    else
      EXPECT_THAT(sources.requests, ElementsAre(Request{row.frame, 0}));
  }
}

// Rows that overlap (a pitch below the width) are outside what a picture can be; the frame is
// still written in one pass down the rows, so the bytes two rows share hold the later row's,
// whichever field it belongs to. Small rows go through the cache, a picture of over a
// mebibyte around it.
TEST_F(ReconstructFrameTest, OverlappingRowsLeaveTheLaterRowsBytes) {
  const Layout layouts[] = {{"", 4, 5, 3}, {"", 200, 1000, 190}};
  LoadTable(table, {0, 1, 2, 3, 4, 0, 1, 2, 3, 4});
  for (const Layout& layout : layouts) {
    for (const int32_t frame : {5, 7}) {
      SCOPED_TRACE(std::to_string(layout.width) + " pixels, frame " + std::to_string(frame));
      const bool woven = frame == 5;
      // Sources end with the last row's last byte; their rows overlap alike.
      const size_t bytes = (layout.Rows() - 1) * layout.Stride() + layout.RowBytes();
      Picture previous(bytes);
      Picture current(bytes);
      for (size_t i = 0; i < bytes; ++i) {
        previous[i] = static_cast<uint8_t>(i * 7 + 1);
        current[i] = static_cast<uint8_t>(i * 13 + 2);
      }
      RecordingSources sources;
      sources.Add(frame - 1, previous);
      sources.Add(frame, current);
      Picture out(bytes, kCanary);

      ReconstructFrame(table, ImageOf(out, layout), frame, false, sources);

      Picture expected(bytes, kCanary);
      for (size_t r = 0; r < layout.Rows(); ++r) {
        const Picture& source = woven && r % 2 == 0 ? previous : current;
        const size_t begin = r * layout.Stride();
        std::copy_n(source.begin() + static_cast<ptrdiff_t>(begin), layout.RowBytes(),
                    expected.begin() + static_cast<ptrdiff_t>(begin));
      }
      EXPECT_TRUE(out == expected);
    }
  }
}

// Film pictures P A B C D E pulled down into frames 5k-1 to 5k+5 come out whole, the frame of
// phase 0 repeating the one of phase 4 before it. With the fields in the opposite rows the
// swapped field order gives the same pictures.
class PulldownTest : public test::CadenceTestWithParam<bool> {};

TEST_P(PulldownTest, EveryOutputFrameShowsOneFilmPicture) {
  const bool swapped = GetParam();
  const Layout layout = {"", 2, 5, 3};
  enum Film { P, A, B, C, D, E };
  std::vector<Picture> film;
  for (int f = P; f <= E; ++f) film.push_back(MakePicture(layout, static_cast<uint8_t>(0x20 * f)));
  // Source fields of frames 5k-1 .. 5k+5 as (even, odd) film pictures, and the picture each
  // output frame must show.
  const struct {
    Film first;
    Film second;
    Film shown;
  } group[] = {{P, P, P}, {A, P, P}, {B, A, A}, {B, B, B}, {C, C, C}, {D, D, D}, {E, D, D}};
  table.Allocate(12);  // k = 2 reaches past the end of the table
  table.Reset();

  for (const int32_t k : {1, 2}) {
    RecordingSources sources;
    for (int32_t i = 0; i < 7; ++i) {
      const Picture& first = film[static_cast<size_t>(group[i].first)];
      const Picture& second = film[static_cast<size_t>(group[i].second)];
      // Unswapped, the earlier picture of a mixed frame lies in the odd rows.
      sources.Add(5 * k - 1 + i, swapped ? test::Interleave(layout, second, first)
                                         : test::Interleave(layout, first, second));
    }
    for (int32_t i = 0; i < 7; ++i) {
      const int32_t frame = 5 * k - 1 + i;
      SCOPED_TRACE(frame);
      Picture out = BlankOutput(layout);
      ReconstructFrame(table, ImageOf(out, layout), frame, swapped, sources);
      const Picture& shown = film[static_cast<size_t>(group[i].shown)];
      EXPECT_EQ(out, ExpectedOutput(layout, [&](int32_t) -> const Picture& { return shown; }));
    }
  }
}

std::string FieldOrderName(const ::testing::TestParamInfo<bool>& row) {
  return row.param ? "Swapped" : "Normal";
}

INSTANTIATE_TEST_SUITE_P(FieldOrders, PulldownTest, ::testing::Bool(), FieldOrderName);

}  // namespace
}  // namespace cadence
