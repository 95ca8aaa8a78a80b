// The built-in sample's pulldown layout, and the contact sheet as a picture.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/contact_sheet.h"
#include "cli/frame_window.h"
#include "cli/sample_clip.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include "stb_image.h"

namespace cli {
namespace {

std::vector<std::vector<uint8_t>> Frames(FieldOrder order, int32_t count) {
  SampleClip clip(count, order);
  std::vector<std::vector<uint8_t>> frames;
  FrameWindow window(clip.Format(), 1);
  while (window.Advance(clip))
    frames.push_back(
        std::vector<uint8_t>(window.Frame(0), window.Frame(0) + clip.Format().FrameBytes()));
  return frames;
}

// Positions 2, 3 and 4 of each group are whole pictures, the same in both field orders;
// positions 0 and 1 mix two pictures, each order its own way (frame 0 excepted: the picture
// before the first repeats it).
TEST(SampleClip, PulldownLayoutInBothFieldOrders) {
  const auto top = Frames(FieldOrder::kTopFirst, 12);
  const auto bottom = Frames(FieldOrder::kBottomFirst, 12);
  ASSERT_EQ(top.size(), 12u);
  ASSERT_EQ(bottom.size(), 12u);
  for (size_t f = 0; f < 12; ++f) {
    SCOPED_TRACE(f);
    const bool whole = f % 5 >= 2 || f == 0;
    EXPECT_EQ(top[f] == bottom[f], whole);
  }
  // Frames 3 and 4 are pictures 2 and 3; the next group's first frame shows picture 3 in the
  // field that comes first in time.
  EXPECT_NE(top[3], top[4]);
  const size_t row = 640 * 6;
  EXPECT_TRUE(std::equal(top[5].begin(), top[5].begin() + row, top[4].begin()));
  EXPECT_TRUE(
      std::equal(bottom[5].begin() + row, bottom[5].begin() + 2 * row, bottom[4].begin() + row));
}

TEST(SampleClip, EndsAfterItsLength) {
  EXPECT_EQ(Frames(FieldOrder::kTopFirst, 0).size(), 0u);
  EXPECT_EQ(Frames(FieldOrder::kTopFirst, 7).size(), 7u);
}

// Seven frames make two bands of five cells; the left-out frame's cell is crossed in red and
// the blank cells past the clip keep the background.
TEST(ContactSheet, BandsCellsAndTheLeftOutFrame) {
  SampleClip clip(7, FieldOrder::kTopFirst);
  ContactSheet sheet(clip.Format(), 0, 7);
  FrameWindow window(clip.Format(), 1);
  for (int32_t f = 0; f < 7; ++f) {
    ASSERT_TRUE(window.Advance(clip));
    sheet.AddSource(f, window.Frame(f));
    sheet.AddOutput(f, window.Frame(f), f == 4 ? -1 : f);
  }
  const std::string path = ::testing::TempDir() + "velbrin-sheet.png";
  sheet.Save(path);
  int width = 0, height = 0, channels = 0;
  stbi_uc* rgb = stbi_load(path.c_str(), &width, &height, &channels, 3);
  ASSERT_NE(rgb, nullptr);
  std::remove(path.c_str());
  // 56 for the row labels, five cells of 192 and their margins; two bands of two rows.
  EXPECT_EQ(width, 56 + 5 * (192 + 12) + 12);
  EXPECT_EQ(height, 12 + 2 * (2 * (20 + 108) + 2 * 12));
  const auto at = [&](int x, int y) {
    const stbi_uc* p =
        rgb + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
    return std::vector<int>{p[0], p[1], p[2]};
  };
  // The crossing point of the red lines in frame 4's output cell.
  const int cellLeft = 56 + 12 + 4 * (192 + 12);
  const int outputTop = 12 + 20 + 108 + 6 + 20;
  EXPECT_EQ(at(cellLeft + 96, outputTop + 54), (std::vector<int>{230, 40, 40}));
  // The same place in frame 3's output cell is picture, not red.
  EXPECT_NE(at(cellLeft - 204 + 96, outputTop + 54), (std::vector<int>{230, 40, 40}));
  // Frame 9's cell, past the clip, is background.
  const int band2 = 12 + 280;
  EXPECT_EQ(at(cellLeft + 96, band2 + 20 + 54), (std::vector<int>{28, 28, 32}));
  stbi_image_free(rgb);
}

}  // namespace
}  // namespace cli
