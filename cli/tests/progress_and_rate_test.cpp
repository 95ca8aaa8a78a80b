// Target rates as users write them; the written clip's rate, held to the plug-in's own save rule;
// and what a run prints while it goes and when it ends.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "cli/cli_error.h"
#include "cli/output_rate.h"
#include "cli/progress.h"
#include "cli/tests/row_name.h"

namespace cli {
namespace {

// One row of OutputRates: a source rate, a target rate, and the rate the written clip is expected
// to have.
struct RateCase {
  const char* name;
  Rational input;
  int32_t targetRate;
  // Expected in lowest terms, since num and den are compared apart: 25/1 keeping 4 of every 5
  // frames is 20/1, not 100/5.
  Rational output;
};

// The output is the input times the share of every five frames kept: at 24 four are kept, so
// 30000/1001 gives 24000/1001; at 5 none are, giving 0/1; at 60 all five are, giving the input
// itself.
const RateCase kRateCases[] = {
    {"Ntsc24", {30000, 1001}, 24, {24000, 1001}},
    {"Ntsc12", {30000, 1001}, 12, {12000, 1001}},
    {"Ntsc30KeepsAll", {30000, 1001}, 30, {30000, 1001}},
    {"Whole30At25", {30, 1}, 25, {24, 1}},
    {"Whole30At6", {30, 1}, 6, {6, 1}},
    {"Whole30At5WritesNothing", {30, 1}, 5, {0, 1}},
    {"Above30KeepsAll", {30, 1}, 60, {30, 1}},
    // Lowest terms from an input that is not 30-based.
    {"Pal24", {25, 1}, 24, {20, 1}},
    {"OddRate18", {60000, 1001}, 18, {36000, 1001}},
};

class OutputRates : public ::testing::TestWithParam<RateCase> {};

TEST_P(OutputRates, ScaleByTheFramesKept) {
  const Rational got = OutputRate(GetParam().input, GetParam().targetRate);
  EXPECT_EQ(got.num, GetParam().output.num);
  EXPECT_EQ(got.den, GetParam().output.den);
}

INSTANTIATE_TEST_SUITE_P(Rates, OutputRates, ::testing::ValuesIn(kRateCases), test::RowName());

// Rates as written, against a source of 30 or 30000/1001 frames a second: the 1000:1001 of
// the NTSC rates, as a fraction or in decimals, names the same whole rate.
struct TargetRateCase {
  const char* name;
  const char* text;
  int32_t targetRate;  // 0: refused
  // The text the refusal must contain; empty for a rate that parses.
  const char* message;
};

const TargetRateCase kTargetRateCases[] = {
    {"Film", "24", 24, ""},
    {"FilmAsNtscFraction", "24000/1001", 24, ""},
    {"FilmInDecimals", "23.976", 24, ""},
    {"FilmAsOtherFraction", "48/2", 24, ""},
    {"HalfFilmInDecimals", "11.988", 12, ""},
    {"SourceRateInDecimals", "29.97", 30, ""},
    {"FixedPattern", "25", 25, ""},
    {"LowestThatWrites", "6", 6, ""},
    {"BetweenWholeRates", "24.5", 0, "target rate '24.5' is no whole rate"},
    {"NearButNotNtsc", "23.9", 0, "is no whole rate"},
    {"WritesNoFrame", "5", 0, "target rate '5' writes no frame"},
    {"Zero", "0", 0, "is no whole rate"},
    {"AboveTheSource", "60", 0, "target rate '60' is above the source's 30"},
    {"AboveTheSourceByAFraction", "31", 0, "above the source's 30"},
    {"ZeroDenominator", "24/0", 0, "bad target rate '24/0'"},
    {"TooManyDigits", "2147483648", 0, "bad target rate '2147483648'"},
    {"PointWithoutDecimals", "24.", 0, "bad target rate '24.'"},
    {"TwoSlashes", "24/1/1", 0, "bad target rate '24/1/1'"},
    {"Negative", "-24", 0, "bad target rate '-24'"},
};

class TargetRates : public ::testing::TestWithParam<TargetRateCase> {};

// A rate that parses must equal the row's rate; one that throws must be a row of 0, and its
// message must hold both the row's text and the list of rates the plug-in saves at.
TEST_P(TargetRates, AreTheWholeRateTheyNameOrRefusedWithTheServedRates) {
  const TargetRateCase& c = GetParam();
  try {
    EXPECT_EQ(ParseTargetRate(c.text), c.targetRate);
  } catch (const CliError& e) {
    EXPECT_EQ(c.targetRate, 0) << e.what();
    EXPECT_THAT(e.what(), ::testing::HasSubstr(c.message));
    EXPECT_THAT(e.what(), ::testing::HasSubstr("the plug-in saves at 24 or 12"));
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, TargetRates, ::testing::ValuesIn(kTargetRateCases),
                         test::RowName());

// Targets of 24, 12 and 30 draw no remark, while 25 and 23 name how many frames of five they keep;
// a source of 30/1 or 30000/1001, in any terms such as 60000/2002, draws none, and any other is
// named by its rate as given.
TEST(RateRemarks, NameAFixedPatternAndASourceThatIsNoPulldown) {
  EXPECT_EQ(FixedPatternRemark(24), "");
  EXPECT_EQ(FixedPatternRemark(12), "");
  EXPECT_EQ(FixedPatternRemark(30), "");
  EXPECT_THAT(FixedPatternRemark(25), ::testing::HasSubstr("keeps 4 of every 5 frames"));
  EXPECT_THAT(FixedPatternRemark(23), ::testing::HasSubstr("keeps 3 of every 5 frames"));
  EXPECT_EQ(SourceRateRemark({30000, 1001}), "");
  EXPECT_EQ(SourceRateRemark({60000, 2002}), "");
  EXPECT_EQ(SourceRateRemark({30, 1}), "");
  EXPECT_THAT(SourceRateRemark({25, 1}), ::testing::HasSubstr("source runs at 25:1 fps"));
  EXPECT_THAT(SourceRateRemark({60000, 1001}), ::testing::HasSubstr("60000:1001"));
}

// A clock that reads whatever `seconds` holds, as a time point that many seconds after the clock's
// epoch; tests move it by hand between calls.
struct FakeClock {
  double seconds = 0;
  Progress::Clock::time_point operator()() const {
    // duration_cast turns the fractional seconds into the clock's own ticks.
    return Progress::Clock::time_point(std::chrono::duration_cast<Progress::Clock::duration>(
        std::chrono::duration<double>(seconds)));
  }
};

// Flushes and rewinds before reading, so each call returns everything written to the file so far,
// not only what came since the last call.
std::string Printed(std::FILE* f) {
  std::fflush(f);
  std::rewind(f);
  std::string text;
  int c = 0;
  while ((c = std::fgetc(f)) != EOF) text.push_back(static_cast<char>(c));
  return text;
}

// At 0.4 s nothing is printed yet; at 0.6 s the line shows 12 frames in 0.6 s, 20.0 fps, and 88
// frames left at that pace, 4.4 s, shown as 0:04.
TEST(Progress, AtMostTwiceASecondAndClearedAtTheEnd) {
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  FakeClock clock;
  Progress progress(f, true, {}, 100, [&clock] { return clock(); });
  clock.seconds = 0.4;
  progress.Update(5, 4);
  EXPECT_EQ(Printed(f), "");
  clock.seconds = 0.6;
  progress.Update(12, 9);
  clock.seconds = 0.9;
  // At 0.9 s, only 0.3 s after the last line, the update prints nothing, so the printed line still
  // says 12 frames.
  progress.Update(13, 10);
  // Finish overwrites the line with 79 spaces between carriage returns, leaving the cursor at the
  // line's start.
  progress.Finish();
  EXPECT_EQ(Printed(f), "\rvelbrin-cli: 12 of 100 frames (12%), 9 out, 20.0 fps, 0:04 left   \r" +
                            std::string(79, ' ') + "\r");
  // The run's time is the 0.9 s the clock last showed, not the 0.6 s of the last printed line.
  EXPECT_DOUBLE_EQ(progress.Seconds(), 0.9);
  std::fclose(f);
}

// A `total` of -1 is an unknown length, and an `out` of -1 leaves the output count out of the
// line, as an analysis writes no frames.
struct LineCase {
  const char* name;
  const char* what;
  int64_t done, total, out;
  double seconds;
  const char* line;
};

// The share and the time left only where the total is known and not yet passed (a stream with
// frame parameters holds fewer frames than its size says, never more).
const LineCase kLineCases[] = {
    {"RenderOfKnownLength", "", 1200, 4800, 960, 5,
     "velbrin-cli: 1200 of 4800 frames (25%), 960 out, 240.0 fps, 0:15 left"},
    {"AnalysisOfKnownLength", "analysing", 900, 1000, -1, 1,
     "velbrin-cli: analysing 900 of 1000 frames (90%), 900.0 fps, 0:00 left"},
    {"HoursLeft", "", 10, 1000000, 8, 1,
     "velbrin-cli: 10 of 1000000 frames (0%), 8 out, 10.0 fps, 27:46:39 left"},
    {"UnknownLength", "", 1200, -1, 960, 5, "velbrin-cli: 1200 frames in, 960 out, 240.0 fps"},
    {"PastTheEstimate", "analysing", 1001, 1000, -1, 1,
     "velbrin-cli: analysing 1001 frames, 1001.0 fps"},
};

class ProgressLines : public ::testing::TestWithParam<LineCase> {};

// Time left is frames to go over the rate: in HoursLeft 999990 frames at 10 fps is 99999 s, shown
// as 27:46:39; in RenderOfKnownLength 3600 frames at 240 fps is 0:15.
TEST_P(ProgressLines, SayWhatIsKnown) {
  const LineCase& c = GetParam();
  EXPECT_EQ(ProgressLine(c.what, c.done, c.total, c.out, c.seconds), c.line);
}

INSTANTIATE_TEST_SUITE_P(Progress, ProgressLines, ::testing::ValuesIn(kLineCases), test::RowName());

// With showing off, neither Update nor Finish writes anything, not even the clearing spaces.
TEST(Progress, NothingWhenNotShown) {
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  FakeClock clock;
  Progress progress(f, false, {}, -1, [&clock] { return clock(); });
  clock.seconds = 5;
  progress.Update(100, 80);
  progress.Finish();
  EXPECT_EQ(Printed(f), "");
  std::fclose(f);
}

// Seconds are rounded to two places, so 0.374 prints as 0.37.
TEST(Summary, OneLineWithTheOutputRate) {
  EXPECT_EQ(Summary(60, 48, {24000, 1001}, 24, 0.374),
            "velbrin-cli: 60 frames in, 48 frames out at 24000:1001 fps (target rate 24), 0.37 s");
}

}  // namespace
}  // namespace cli
