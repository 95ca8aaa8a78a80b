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

// Every frame of every range counts towards the most a list may name, so a short list cannot
// take more memory than one long range.
TEST(FrameLists, NameNoMoreThanTheMostFramesInAll) {
  EXPECT_EQ(ParseFrameList("0-1048575").size(), kMostListedFrames);
  EXPECT_EQ(ParseFrameList("7,0-1048574").size(), kMostListedFrames);
  for (const char* over : {"0-1048576", "7,0-1048575", "0-599999,0-599999", "0-16777215"}) {
    SCOPED_TRACE(over);
    try {
      ParseFrameList(over);
      FAIL();
    } catch (const CliError& e) {
      EXPECT_THAT(e.what(), HasSubstr("names more than 1048576 frames"));
    }
  }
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

// Whatever the text holds, the message that quotes it is one short line with nothing a terminal
// acts on: other bytes as \xNN, and no more than 60 of them.
TEST(Errors, QuoteTheirTextOnOneLine) {
  const struct {
    std::string text;
    const char* message;
  } kCases[] = {
      {"1\n2", "bad count '1\\x0a2'"},
      {"\x1b[2J7", "bad count '\\x1b[2J7'"},
      {std::string(70, 'x'),
       "bad count 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...'"},
  };
  for (const auto& c : kCases) {
    try {
      ParseCount(c.text, "count");
      FAIL() << c.message;
    } catch (const CliError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  try {
    ParseKeyCommands("3:Home\r\x7f");
    FAIL();
  } catch (const CliError& e) {
    EXPECT_THAT(e.what(), HasSubstr("unknown key in '3:Home\\x0d\\x7f'"));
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

// A file longer than the table is refused, at any length, and read no further than needed.
TEST(PhaseFiles, NoLongerThanTheMostTaken) {
  const std::string path = ::testing::TempDir() + "velbrin-phases-long.bin";
  for (size_t length : {size_t{3}, size_t{4}, size_t{70000}, size_t{200000}}) {
    SCOPED_TRACE(length);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    const std::vector<uint8_t> bytes(length, 2);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
    if (length == 3) {
      EXPECT_EQ(ReadPhaseFile(path, 3), bytes);
      continue;
    }
    try {
      ReadPhaseFile(path, 3);
      FAIL();
    } catch (const CliError& e) {
      EXPECT_THAT(e.what(),
                  HasSubstr("holds 4 frames or more, more than the plug-in's capacity of 3"));
    }
  }
  std::remove(path.c_str());
#ifndef _WIN32
  // A file without end: a reader that took the whole file first would never come back.
  try {
    ReadPhaseFile("/dev/zero", 3);
    FAIL();
  } catch (const CliError& e) {
    EXPECT_THAT(e.what(),
                HasSubstr("holds 4 frames or more, more than the plug-in's capacity of 3"));
  }
#endif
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
