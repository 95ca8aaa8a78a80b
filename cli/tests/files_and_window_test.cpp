// Output files that appear only when complete, and the window of source frames that the
// plug-in's picture requests are answered from.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "cli/cli_error.h"
#include "cli/edit.h"
#include "cli/frame_window.h"
#include "cli/output_file.h"

namespace cli {
namespace {

using ::testing::HasSubstr;

bool Exists(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f != nullptr) std::fclose(f);
  return f != nullptr;
}

std::string Read(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  std::string text;
  int c = 0;
  while (f != nullptr && (c = std::fgetc(f)) != EOF) text.push_back(static_cast<char>(c));
  if (f != nullptr) std::fclose(f);
  return text;
}

TEST(OutputFile, AppearsUnderItsNameOnlyWhenCommitted) {
  const std::string path = ::testing::TempDir() + "velbrin-out.y4m";
  std::remove(path.c_str());
  {
    OutputFile out(path);
    std::fputs("old", out.File());
    out.Commit();
  }
  {
    OutputFile out(path);
    std::fputs("new", out.File());
    EXPECT_TRUE(Exists(path + ".part"));
    EXPECT_EQ(Read(path), "old") << "replaced before it was complete";
    out.Commit();
  }
  EXPECT_EQ(Read(path), "new");
  EXPECT_FALSE(Exists(path + ".part"));
  std::remove(path.c_str());
}

TEST(OutputFile, LeftUncommittedLeavesNothing) {
  const std::string path = ::testing::TempDir() + "velbrin-abandoned.y4m";
  {
    OutputFile out(path);
    std::fputs("half", out.File());
  }
  EXPECT_FALSE(Exists(path));
  EXPECT_FALSE(Exists(path + ".part"));
}

#ifndef _WIN32
// A named pipe (as /dev/null, a device) is written in place: renaming a finished file over it
// would leave an ordinary file where the pipe was.
TEST(OutputFile, APipeIsWrittenInPlaceNotReplaced) {
  const std::string path = ::testing::TempDir() + "velbrin-out.fifo";
  std::remove(path.c_str());
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  // Held open for reading (and writing, so that the open neither waits nor sees an end) so
  // that the writes land in the pipe's buffer.
  const int reader = open(path.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  WriteWholeFile(path, "frames", 6);
  struct stat about;
  ASSERT_EQ(stat(path.c_str(), &about), 0);
  EXPECT_TRUE(S_ISFIFO(about.st_mode));
  EXPECT_FALSE(Exists(path + ".part"));
  char got[16] = {};
  EXPECT_EQ(read(reader, got, sizeof got), 6);
  EXPECT_STREQ(got, "frames");
  close(reader);
  std::remove(path.c_str());
}
#endif

TEST(OutputFile, AFolderThatIsNotThereIsNamed) {
  try {
    WriteWholeFile("/nonexistent/velbrin/out.phases", "x", 1);
    FAIL();
  } catch (const CliError& e) {
    EXPECT_THAT(e.what(), HasSubstr("cannot create /nonexistent/velbrin/out.phases.part"));
  }
}

// Frames of one pixel whose Y is the frame number, for `count` frames.
class Numbered final : public FrameSource {
 public:
  explicit Numbered(int count) : count_(count) {
    format_.width = 1;
    format_.height = 1;
    planes_.resize(format_.FrameBytes());
  }
  const StreamFormat& Format() const override { return format_; }
  const uint8_t* Next() override {
    if (next_ == count_) return nullptr;
    planes_[0] = static_cast<uint8_t>(next_++);
    return planes_.data();
  }

 private:
  StreamFormat format_;
  std::vector<uint8_t> planes_;
  int count_;
  int next_ = 0;
};

TEST(Edit, PicturesComeFromTheWindowAndFrameZeroStandsBeforeItself) {
  Numbered source(5);
  FrameWindow window(source.Format(), 2);
  Edit edit;
  edit.window = &window;
  ASSERT_TRUE(window.Advance(source));
  EXPECT_EQ(edit.SourcePicture(0, -1)[0], 0);
  EXPECT_EQ(edit.SourcePicture(0, 0)[0], 0);
  ASSERT_TRUE(window.Advance(source));
  ASSERT_TRUE(window.Advance(source));
  EXPECT_EQ(window.Count(), 3);
  EXPECT_EQ(edit.SourcePicture(2, -1)[0], 1);
  EXPECT_EQ(edit.SourcePicture(2, 0)[0], 2);
  EXPECT_EQ(edit.missedFetches, 0);
  // Frame 0 has left the ring: the newest frame stands in, and the miss is counted.
  EXPECT_EQ(edit.SourcePicture(0, 0)[0], 2);
  EXPECT_EQ(edit.SourcePicture(3, 0)[0], 2);
  EXPECT_EQ(edit.missedFetches, 2);
  ASSERT_TRUE(window.Advance(source));
  ASSERT_TRUE(window.Advance(source));
  EXPECT_FALSE(window.Advance(source));
  EXPECT_EQ(window.Count(), 5);
  EXPECT_EQ(edit.SourcePicture(4, -1)[0], 3);
}

TEST(Edit, MarksPastTheListAreUnmarked) {
  const std::vector<bool> marks = {false, true};
  Edit edit;
  edit.dropPreferred = &marks;
  EXPECT_FALSE(edit.IsDropPreferred(-1));
  EXPECT_FALSE(edit.IsDropPreferred(0));
  EXPECT_TRUE(edit.IsDropPreferred(1));
  EXPECT_FALSE(edit.IsDropPreferred(2));
}

}  // namespace
}  // namespace cli
