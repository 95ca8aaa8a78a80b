// The built-in sample's pulldown layout, and the contact sheet as a picture.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "cli/cli_error.h"
#include "cli/contact_sheet.h"
#include "cli/frame_window.h"
#include "cli/sample_clip.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include "stb_image.h"

namespace cli {
namespace {

using ::testing::HasSubstr;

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
  // 56 for the row labels, five cells of 360 (the 640x360 sample at 360x202) and their
  // margins; two bands of two rows; the legend's six lines of 24 and a margin at the foot.
  constexpr int kThumbW = 360, kThumbH = 202, kBand = 2 * (20 + kThumbH) + 2 * 12;
  EXPECT_EQ(width, 56 + 5 * (kThumbW + 12) + 12);
  EXPECT_EQ(height, 12 + 2 * kBand + 6 * 24 + 12);
  const auto at = [&](int x, int y) {
    const stbi_uc* p =
        rgb + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
    return std::vector<int>{p[0], p[1], p[2]};
  };
  // The crossing point of the red lines in frame 4's output cell.
  const int cellLeft = 56 + 12 + 4 * (kThumbW + 12);
  const int outputTop = 12 + 20 + kThumbH + 6 + 20;
  EXPECT_EQ(at(cellLeft + kThumbW / 2, outputTop + kThumbH / 2), (std::vector<int>{230, 40, 40}));
  // The same place in frame 3's output cell is picture, not red.
  EXPECT_NE(at(cellLeft - kThumbW - 12 + kThumbW / 2, outputTop + kThumbH / 2),
            (std::vector<int>{230, 40, 40}));
  // Frame 9's cell, past the clip, is background.
  const int band2 = 12 + kBand;
  EXPECT_EQ(at(cellLeft + kThumbW / 2, band2 + 20 + kThumbH / 2), (std::vector<int>{28, 28, 32}));
  // The legend's red sample of a left-out frame, in its fourth line.
  EXPECT_EQ(at(12 + 15, height - 12 - 6 * 24 + 3 * 24 + 3 + 5), (std::vector<int>{230, 40, 40}));
  stbi_image_free(rgb);
}

// A sheet of chosen frames holds those alone, in order, five to a band.
TEST(ContactSheet, ChosenFramesInOrder) {
  SampleClip clip(1, FieldOrder::kTopFirst);
  const ContactSheet sheet(clip.Format(), std::vector<int32_t>{40, 3, 17, 3});
  for (int32_t f = 0; f < 50; ++f) EXPECT_EQ(sheet.Covers(f), f == 3 || f == 17 || f == 40) << f;
}

TEST(ContactSheet, WrittenAsItsNameSays) {
  SampleClip clip(1, FieldOrder::kTopFirst);
  ContactSheet sheet(clip.Format(), 0, 1);
  FrameWindow window(clip.Format(), 1);
  ASSERT_TRUE(window.Advance(clip));
  sheet.AddSource(0, window.Frame(0));
  sheet.AddOutput(0, window.Frame(0), 0);
  // Each name, and the first bytes of what is written under it.
  const std::vector<std::pair<std::string, std::string>> kinds = {
      {"s.png", "\x89PNG"}, {"s.JPG", "\xff\xd8\xff"}, {"s.jpeg", "\xff\xd8\xff"}, {"s.bmp", "BM"}};
  for (const auto& [name, magic] : kinds) {
    const std::string path = ::testing::TempDir() + name;
    sheet.Save(path);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr) << name;
    std::string start(magic.size(), '\0');
    EXPECT_EQ(std::fread(start.data(), 1, start.size(), f), start.size());
    std::fclose(f);
    std::remove(path.c_str());
    EXPECT_EQ(start, magic) << name;
  }
  EXPECT_EQ(SheetFormat("-"), "png");
  EXPECT_EQ(SheetFormat("sheet.tga"), "tga");
  for (const char* refused : {"s.gif", "s.webp", "sheet", "png"}) {
    try {
      SheetFormat(refused);
      ADD_FAILURE() << refused;
    } catch (const CliError& e) {
      EXPECT_THAT(e.what(), HasSubstr("is written as .png, .jpg, .bmp or .tga"));
    }
  }
}

}  // namespace
}  // namespace cli
