// Key commands, frame lists, counts and phase files as the user writes them.
#include "cli/phase_options.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli_error.h"

namespace cli {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

TEST(KeyCommands, NamesCaseAndSeparators) {
  const std::vector<KeyCommand> keys =
      ParseKeyCommands("120:Home, 300:ctrl+INSERT 7:Ins,8:Delete  9:CTRL+del,0:button");
  std::vector<std::string> seen;
  for (const KeyCommand& k : keys) {
    seen.push_back(std::to_string(k.frame) + (k.ctrl ? " ctrl " : " ") +
                   std::to_string(k.virtualKey) + " " + k.text);
  }
  EXPECT_THAT(seen, ElementsAre("120 36 120:Home", "300 ctrl 45 300:ctrl+INSERT", "7 45 7:Ins",
                                "8 46 8:Delete", "9 ctrl 46 9:CTRL+del", "0 0 0:button"));
}

TEST(FrameLists, SinglesAndRanges) {
  EXPECT_THAT(ParseFrameList("3,7 10-12,0-0"), ElementsAre(3, 7, 10, 11, 12, 0));
  EXPECT_THAT(ParseFrameList(""), ElementsAre());
}

TEST(Counts, LimitsOf31Bits) {
  EXPECT_EQ(ParseCount("0", "n"), 0);
  EXPECT_EQ(ParseCount("2147483647", "n"), 2147483647);
  EXPECT_EQ(ParseCount("0000000042", "n"), 42);
  for (const char* bad : {"", "+1", "1.0", " 1", "12345678901"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(ParseCount(bad, "n"), CliError);
  }
  try {
    ParseCount("2147483648", "frame number");
    FAIL();
  } catch (const CliError& e) {
    EXPECT_STREQ(e.what(), "frame number '2147483648' is too large");
  }
}

// Raw bytes, every value, longer than one read of the file.
TEST(PhaseFiles, ComeBackByteForByte) {
  std::vector<uint8_t> bytes(70000);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 % 256);
  const std::string path = ::testing::TempDir() + "velbrin-phases.bin";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
  std::fclose(f);
  EXPECT_THAT(ReadPhaseFile(path), ElementsAreArray(bytes));
  std::remove(path.c_str());
}

TEST(PhaseFiles, MissingFileIsNamed) {
  try {
    ReadPhaseFile("/nonexistent/velbrin.phases");
    FAIL();
  } catch (const CliError& e) {
    EXPECT_THAT(e.what(), HasSubstr("cannot open phase file /nonexistent/velbrin.phases"));
  }
}

}  // namespace
}  // namespace cli
