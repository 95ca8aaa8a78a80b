// Output files that appear only when complete, and the window of source frames that the
// plug-in's picture requests are answered from.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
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

#ifndef _WIN32
// A link to the user's file stays a link: the file it leads to gets the new contents, by a
// relative link as by an absolute one, through a chain, and to a name not yet there.
TEST(OutputFile, ALinkIsWrittenThroughToItsTarget) {
  const std::string dir = ::testing::TempDir() + "velbrin-links/";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir + "sub");
  struct Case {
    const char* link;
    const char* leadsTo;  // as stored in the link
    const char* target;   // the file that must get the contents, in dir
  };
  const Case cases[] = {
      {"relative.y4m", "sub/real.y4m", "sub/real.y4m"},
      {"chain.y4m", "relative.y4m", "sub/real.y4m"},
      {"dangling.y4m", "sub/new.y4m", "sub/new.y4m"},
  };
  ASSERT_EQ(symlink((dir + "sub/abs.y4m").c_str(), (dir + "absolute.y4m").c_str()), 0);
  WriteWholeFile(dir + "sub/real.y4m", "old", 3);
  WriteWholeFile(dir + "sub/abs.y4m", "old", 3);
  for (const Case& c : cases) ASSERT_EQ(symlink(c.leadsTo, (dir + c.link).c_str()), 0);
  for (const Case& c : cases) {
    WriteWholeFile(dir + c.link, c.link, std::strlen(c.link));
    struct stat about;
    ASSERT_EQ(lstat((dir + c.link).c_str(), &about), 0);
    EXPECT_TRUE(S_ISLNK(about.st_mode)) << c.link << " was replaced by a file";
    EXPECT_EQ(Read(dir + c.target), c.link);
    EXPECT_FALSE(Exists(dir + c.target + ".part"));
  }
  WriteWholeFile(dir + "absolute.y4m", "new", 3);
  EXPECT_EQ(Read(dir + "sub/abs.y4m"), "new");
  std::filesystem::remove_all(dir);
}

// Whatever way the command line names them, the files read are never written over, and two
// outputs never write the same file or both go to standard output.
TEST(OutputFile, OutputsSpareTheFilesRead) {
  const std::string dir = ::testing::TempDir() + "velbrin-spare/";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir + "sub");
  WriteWholeFile(dir + "clip.y4m", "clip", 4);
  WriteWholeFile(dir + "p.part", "\1", 1);
  ASSERT_EQ(link((dir + "clip.y4m").c_str(), (dir + "hard.y4m").c_str()), 0);
  ASSERT_EQ(symlink("../clip.y4m", (dir + "sub/soft.y4m").c_str()), 0);
  const std::string clip = dir + "clip.y4m";
  const std::vector<NamedFile> inputs = {{clip, "-i"}, {dir + "p.part", "--phases"}};
  // Each row: the outputs, and what the refusal says (empty: accepted).
  const std::vector<std::pair<std::vector<NamedFile>, std::string>> table = {
      {{{clip, "-o"}}, "-o " + Printable(clip) + " would overwrite -i"},
      {{{dir + "./sub/../clip.y4m", "-o"}}, "would overwrite -i"},
      {{{dir + "hard.y4m", "-o"}}, "would overwrite -i"},
      {{{dir + "sub/soft.y4m", "--sheet"}}, "--sheet " + Printable(dir) + "sub/soft.y4m would"},
      {{{dir + "p.part", "--store-phases"}}, "would overwrite --phases"},
      {{{dir + "p", "--report"}}, "--report " + Printable(dir) + "p would overwrite --phases"},
      {{{"-", "-o"}, {"-", "--sheet"}}, "-o - and --sheet - would both write to standard output"},
      {{{dir + "a.png", "--sheet"}, {dir + "a.png", "--report"}}, "name the same file"},
      {{{dir + "out.y4m", "-o"}, {"-", "--sheet"}, {dir + "r.json", "--report"}}, ""},
      {{{"", "-o"}, {"", "--sheet"}}, ""},
  };
  for (const auto& [outputs, error] : table) {
    if (error.empty()) {
      EXPECT_NO_THROW(CheckOutputsSpareInputs(outputs, inputs)) << outputs[0].path;
      continue;
    }
    try {
      CheckOutputsSpareInputs(outputs, inputs);
      ADD_FAILURE() << "accepted " << outputs[0].path;
    } catch (const CliError& e) {
      EXPECT_THAT(e.what(), HasSubstr(error));
    }
  }
  std::filesystem::remove_all(dir);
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
