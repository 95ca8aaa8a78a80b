// The command line: what each spelling sets, what is refused and why, and the README's list
// of options held to the table that the parser and the usage text are made from.
#include "cli/options.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_error.h"
#include "cli/tests/row_name.h"

namespace cli {
namespace {

using ::testing::HasSubstr;

// Puts the program name in argv[0], so the words become argv[1] onward. The pointers stay valid
// because words outlives the call.
Options Parse(const std::vector<std::string>& words) {
  std::vector<const char*> argv = {"velbrin-cli"};
  for (const std::string& w : words) argv.push_back(w.c_str());
  return ParseOptions(static_cast<int>(argv.size()), argv.data());
}

// Every field, so that a row that sets one thing shows anything else it set by mistake.
std::string Describe(const Options& o) {
  // Every field goes into one string, so a failing row shows its whole difference in a single
  // comparison.
  std::ostringstream s;
  s << "plugin=" << o.plugin << " in=" << o.input << " out=" << o.output << " rate=" << o.targetRate
    << " order=" << static_cast<int>(o.fieldOrder) << " phases=" << static_cast<int>(o.phases)
    << ":" << o.phaseFile << " ahead=" << o.lookAhead << " keys=";
  for (const KeyCommand& k : o.keys)
    s << k.frame << ":" << (k.ctrl ? "^" : "") << k.virtualKey << ",";
  s << " drop=";
  for (int32_t f : o.dropPreferred) s << f << ",";
  // "!" marks sheetRangeGiven and "report" marks sheetFromReport, so flags that differ only in
  // these show up.
  s << " store=" << o.storePhases << " sheet=" << o.sheet << " sheetFrames=" << o.sheetFirst << ":"
    << o.sheetCount << (o.sheetRangeGiven ? "!" : "") << (o.sheetFromReport ? "report" : "")
    << " max=" << o.maxFrames << " sample=" << o.sampleFrames << " quiet=" << o.quiet
    << " verbose=" << o.verbose << " help=" << o.help << " version=" << o.version;
  return s.str();
}

struct GoodCase {
  const char* name;
  std::vector<std::string> args;
  // expect receives default Options and must make exactly the changes the arguments should make.
  // Any field it leaves alone must stay at its default.
  void (*expect)(Options& o);  // the defaults changed as the arguments should change them
};

// LookAheadAll expects 0, which is why a literal --look-ahead 0 is refused among the bad cases.
const GoodCase kGoodCases[] = {
    {"Nothing", {}, [](Options&) {}},
    {"ShortAndLongFiles",
     {"-i", "in.y4m", "--output", "-", "--plugin", "p.qvf"},
     [](Options& o) {
       o.input = "in.y4m";
       o.output = "-";
       o.plugin = "p.qvf";
     }},
    {"ValueAfterEquals",
     {"--input=-", "--rate=12"},
     [](Options& o) {
       o.input = "-";
       // An option written as name=value reads the same as one with its value in the next word.
       o.targetRate = 12;
     }},
    {"FieldOrderWords",
     {"--field-order", "bottom"},
     [](Options& o) { o.fieldOrder = FieldOrderChoice::kBottomFirst; }},
    {"Autos",
     {"--phases", "auto", "--field-order", "auto"},
     [](Options& o) {
       o.phases = PhaseSource::kAuto;
       o.fieldOrder = FieldOrderChoice::kAuto;
     }},
    // all: the whole clip searched first, in a pass of its own.
    {"LookAheads", {"--look-ahead", "40"}, [](Options& o) { o.lookAhead = 40; }},
    {"LookAheadAll", {"--look-ahead=all"}, [](Options& o) { o.lookAhead = 0; }},
    {"FieldOrderTop",
     {"--field-order", "top"},
     [](Options& o) { o.fieldOrder = FieldOrderChoice::kTopFirst; }},
    // Words after --key that are no options are further key commands, in order.
    {"KeysRunOn",
     {"--key", "3:Home", "7:Ctrl+Insert,9:del", "--keys", "0:Button"},
     [](Options& o) {
       // The codes are what the parser gives for Home, Insert and del. Button gets code 0, lower
       // case is accepted, and each command keeps its text as given.
       o.keys = {{3, 0x24, false, "3:Home"},
                 {7, 0x2D, true, "7:Ctrl+Insert"},
                 {9, 0x2E, false, "9:del"},
                 {0, 0, false, "0:Button"}};
     }},
    {"MarksAddUp",
     {"--drop-preferred", "12,40-42", "--drop-preferred=3"},
     [](Options& o) {
       // Ranges expand inclusively and a repeated option appends. Order is kept and nothing is
       // sorted.
       o.dropPreferred = {12, 40, 41, 42, 3};
     }},
    {"SheetFirstOnly",
     {"--sheet", "s.png", "--sheet-frames", "30"},
     [](Options& o) {
       o.sheet = "s.png";
       o.sheetFirst = 30;
       // One number sets the first frame only and leaves the count at its default, but still
       // counts as a given range.
       o.sheetRangeGiven = true;
     }},
    {"SheetOfTheReport",
     {"--sheet", "s.JPEG", "--sheet-frames", "report"},
     [](Options& o) {
       o.sheet = "s.JPEG";
       // The extension is matched whatever its case. "report" sets sheetFromReport without
       // sheetRangeGiven.
       o.sheetFromReport = true;
     }},
    {"SheetRange",
     {"--sheet-frames", "5:1000"},
     [](Options& o) {
       o.sheetFirst = 5;
       // The form is FIRST:COUNT, and 1000 is the largest count; 0:1001 is refused below.
       o.sheetCount = 1000;
       o.sheetRangeGiven = true;
     }},
    {"Counts",
     {"--max-frames", "1", "--sample-frames", "0", "--phases", "p", "--store-phases", "s"},
     [](Options& o) {
       o.maxFrames = 1;
       // A zero sample length is accepted, while a zero --max-frames is refused.
       o.sampleFrames = 0;
       o.phases = PhaseSource::kFile;
       // A phases value that is neither auto nor another word sets both the file kind and the file
       // name.
       o.phaseFile = "p";
       o.storePhases = "s";
     }},
    {"Switches",
     {"-q", "-h", "-v"},
     [](Options& o) {
       o.quiet = true;
       o.help = true;
       o.verbose = true;
     }},
    // A switch given twice says the same thing twice.
    {"LongSwitches",
     {"--quiet", "--help", "--verbose", "--version", "--quiet"},
     [](Options& o) {
       // Repeating a switch is accepted, unlike repeating an option that takes a value.
       o.quiet = true;
       o.help = true;
       o.verbose = true;
       o.version = true;
     }},
};

class GoodOptions : public ::testing::TestWithParam<GoodCase> {};

TEST_P(GoodOptions, SetWhatTheySay) {
  Options want;
  GetParam().expect(want);
  // Comparing the descriptions shows any field a row changed by mistake.
  EXPECT_EQ(Describe(Parse(GetParam().args)), Describe(want));
}

INSTANTIATE_TEST_SUITE_P(Options, GoodOptions, ::testing::ValuesIn(kGoodCases), test::RowName());

struct BadCase {
  const char* name;
  std::vector<std::string> args;
  // Only needs to appear inside the error text, not to match it whole.
  const char* message;
};

// Rates are refused at 10 digits and above 31 bits, and a fractional rate gets its own message.
const BadCase kBadCases[] = {
    {"UnknownOption", {"--frobnicate"}, "unknown option '--frobnicate'"},
    {"UnknownShortOption", {"-x"}, "unknown option '-x'"},
    {"StrayWord", {"in.y4m"}, "unexpected argument 'in.y4m'"},
    {"StrayWordAfterOtherOption",
     {"--key", "1:Home", "-q", "2:Home"},
     "unexpected argument '2:Home'"},
    {"MissingValue", {"-i"}, "option -i needs a value"},
    {"MissingValueLast", {"-q", "--rate"}, "option --rate needs a value"},
    {"SwitchWithValue", {"--quiet=yes"}, "option --quiet takes no value"},
    {"RateNotANumber", {"--rate", "24fps"}, "bad target rate '24fps'"},
    {"RateNegative", {"--rate", "-24"}, "bad target rate '-24'"},
    {"RateTooLong", {"--rate", "12345678901"}, "bad target rate '12345678901'"},
    {"RateAbove31Bits", {"--rate", "2147483648"}, "bad target rate '2147483648'"},
    {"RateNoWholeRate", {"--rate", "24.5"}, "target rate '24.5' is no whole rate"},
    {"FieldOrder", {"--field-order", "upper"}, "bad field order 'upper': use tff or bff"},
    {"KeyWithoutFrame", {"--key", "Home"}, "bad key command 'Home': expected FRAME:KEY"},
    {"UnknownKey", {"--key", "3:End"}, "unknown key in '3:End'"},
    {"CtrlButton", {"--key", "3:Ctrl+Button"}, "unknown key in '3:Ctrl+Button'"},
    {"KeyFrameNegative", {"--key", "-1:Home"}, "bad frame number in key command '-1'"},
    {"MarkRangeBackwards", {"--drop-preferred", "9-3"}, "bad frame range '9-3'"},
    {"MarkNotANumber", {"--drop-preferred", "4,x"}, "bad frame number 'x'"},
    {"SheetOfAnotherKind",
     {"--sheet", "s.gif"},
     "--sheet s.gif: a contact sheet is written as .png, .jpg, .bmp or .tga"},
    {"SheetTooMany", {"--sheet-frames", "0:1001"}, "the sheet takes 1 to 1000 frames"},
    {"SheetNone", {"--sheet-frames", "0:0"}, "the sheet takes 1 to 1000 frames"},
    {"SheetBadFirst", {"--sheet-frames", ":4"}, "bad first frame of the sheet ''"},
    {"LookAheadZero", {"--look-ahead", "0"}, "--look-ahead must be at least 1, or all"},
    {"LookAheadWord", {"--look-ahead", "some"}, "bad look-ahead 'some'"},
    {"MaxFramesZero", {"--max-frames", "0"}, "--max-frames must be at least 1"},
    {"SampleFramesBad", {"--sample-frames", "1e3"}, "bad sample length '1e3'"},
    // A second value would silently win over the first.
    {"InputTwice",
     {"-i", "a.y4m", "-q", "-i", "b.y4m"},
     "option -i given twice ('a.y4m', then 'b.y4m')"},
    {"OutputTwiceSpelledApart",
     {"-o", "a.y4m", "--output=-"},
     "option --output given twice ('a.y4m', then '-')"},
    {"FieldOrderTwice",
     {"--field-order", "bff", "--field-order", "top"},
     "option --field-order given twice"},
    {"PhasesTwice", {"--phases", "auto", "--phases", "p"}, "option --phases given twice"},
};

class BadOptions : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadOptions, AreRefusedWithTheirReason) {
  try {
    Parse(GetParam().args);
    // When Parse returns, FAIL records the failure and leaves the test. Only CliError is caught,
    // so any other exception reaches gtest as an error.
    FAIL() << "accepted";
  } catch (const CliError& e) {
    EXPECT_THAT(e.what(), HasSubstr(GetParam().message));
  }
}

INSTANTIATE_TEST_SUITE_P(Options, BadOptions, ::testing::ValuesIn(kBadCases), test::RowName());

std::set<std::string> TableSpellings() {
  std::set<std::string> names;
  for (const OptionEntry& option : OptionTable()) {
    // Short names, long names and aliases all count. A spelling shared by two rows counts once.
    for (const char* name : {option.shortName, option.longName, option.alias})
      if (name != nullptr) names.insert(name);
  }
  return names;
}

// The usage text is made from the table, so every spelling and its value appear in it.
TEST(Usage, ShowsEveryOptionWithItsValue) {
  const std::string usage = Usage("usage: velbrin-cli [options]");
  for (const OptionEntry& option : OptionTable()) {
    // The alias is shown in place of the long name when there is one. For example, an option with
    // value N must appear as "alias N".
    const std::string last = option.alias != nullptr ? option.alias : option.longName;
    const std::string shown = option.value != nullptr ? last + " " + option.value : last;
    EXPECT_THAT(usage, HasSubstr(shown));
  }
}

// The options the README's table of velbrin-cli's options names in its first column, each
// spelling once: the rows whose first cell starts with an option.
std::set<std::string> ReadmeSpellings() {
  std::ifstream readme(VELBRIN_README);
  // A missing file is not fatal here: the set stays empty and the equality test then fails.
  EXPECT_TRUE(readme.good()) << VELBRIN_README;
  std::set<std::string> names;
  // Only table rows whose first cell opens with a backquoted option are read.
  const std::regex row(R"(^\| *`-.*)");
  // Takes one or two dashes and a lowercase word ended by a space, an equals sign or a backquote.
  // "`--look-ahead=all`" yields --look-ahead, and "`-i FILE`" yields -i.
  const std::regex spelling(R"(`(--?[a-z][a-z-]*)[ =`])");
  std::string line;
  while (std::getline(readme, line)) {
    if (!std::regex_match(line, row)) continue;
    // Only the first cell is searched, so options that later cells mention are not counted.
    const std::string firstCell = line.substr(1, line.find(" |", 1));
    for (std::sregex_iterator m(firstCell.begin(), firstCell.end(), spelling), end; m != end; ++m)
      names.insert((*m)[1]);
  }
  return names;
}

// Set equality fails both for an option the README leaves out and for one it names that the table
// lacks.
TEST(Readme, ListsExactlyTheOptionsOfTheTable) { EXPECT_EQ(ReadmeSpellings(), TableSpellings()); }

}  // namespace
}  // namespace cli
