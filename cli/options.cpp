/*
 * Parses the command line into Options from one table, kOptions, which gives each option's
 * spellings, value placeholder, help text and setter. The same table yields the usage text here
 * and is handed out by OptionTable for the manual page. ParseOptions walks argv from left to
 * right. It finds each option by any of its spellings, takes the value from "--name=value" or from
 * the next word, refuses a repeated option with a value unless its entry adds, and calls the
 * entry's apply. An entry with takesMore also takes the bare words that follow it. The setter
 * helpers above the table check ranges and throw CliError.
 */
#include "cli/options.h"

#include <array>
#include <utility>

#include "cli/cli_error.h"
#include "cli/contact_sheet.h"
#include "cli/output_rate.h"

namespace cli {
namespace {

// Matching is exact, so "TFF" or "Top" is refused like any other word.
FieldOrderChoice ParseFieldOrder(const std::string& text) {
  if (text == "tff" || text == "top") return FieldOrderChoice::kTopFirst;
  if (text == "bff" || text == "bottom") return FieldOrderChoice::kBottomFirst;
  if (text == "auto") return FieldOrderChoice::kAuto;
  throw CliError("bad field order " + Quoted(text) + ": use tff or bff");
}

// "report" switches the sheet to the frames the analysis names. Any other value is "F" or "F:N".
void SetSheetFrames(Options& o, const std::string& range) {
  if (range == "report") {
    o.sheetFromReport = true;
    return;
  }
  // Without a colon, substr(0, npos) is the whole value: only the first frame is set, and
  // sheetCount keeps its default of 15.
  const size_t colon = range.find(':');
  o.sheetFirst = ParseCount(range.substr(0, colon), "first frame of the sheet");
  if (colon != std::string::npos)
    o.sheetCount = ParseCount(range.substr(colon + 1), "number of frames on the sheet");
  // The count is checked even when only F is given, so "10:0" and "10:1001" are refused.
  if (o.sheetCount < 1 || o.sheetCount > 1000) throw CliError("the sheet takes 1 to 1000 frames");
  o.sheetRangeGiven = true;
}

// Appends rather than replaces, so every --key or --keys option, and the bare words after one,
// collect in command-line order.
void AddKeys(Options& o, const std::string& v) {
  for (const KeyCommand& k : ParseKeyCommands(v)) o.keys.push_back(k);
}

// Ranges come back spelled out: "12,40-42" adds 12, 40, 41 and 42.
void AddMarks(Options& o, const std::string& v) {
  for (int32_t f : ParseFrameList(v)) o.dropPreferred.push_back(f);
}

// "all" maps to 0, which Options takes to mean a search of the whole clip first. A typed 0 is
// refused below, so 0 can only come from "all".
void SetLookAhead(Options& o, const std::string& v) {
  if (v == "all") {
    o.lookAhead = 0;
    return;
  }
  o.lookAhead = ParseCount(v, "look-ahead");
  if (o.lookAhead < 1) throw CliError("--look-ahead must be at least 1, or all");
}

// ParseCount already rules out negative numbers, so this rules out only 0.
void SetMaxFrames(Options& o, const std::string& v) {
  o.maxFrames = ParseCount(v, "maximum frame count");
  if (o.maxFrames < 1) throw CliError("--max-frames must be at least 1");
}

// The order here is the order of --help and of the manual page. Each entry holds the short name,
// long name, alias, value placeholder, help and setter, then takesMore and adds where given.
const std::array kOptions = {
    OptionEntry{nullptr, "--plugin", nullptr, "PATH",
                "the plug-in DLL; the Windows build needs it, the native build has\n"
                "the plug-in's logic built in and takes none",
                [](Options& o, const std::string& v) { o.plugin = v; }},
    OptionEntry{"-i", "--input", nullptr, "FILE|-",
                "YUV4MPEG2 stream of 4:2:0, 4:2:2, 4:4:4 or greyscale at 8 to 16\n"
                "bits, written out in its own format; - reads standard input;\n"
                "without it a built-in 3:2 pulldown sample is used",
                [](Options& o, const std::string& v) { o.input = v; }},
    OptionEntry{"-o", "--output", nullptr, "FILE|-",
                "where the clip goes; - is standard output; none: not written",
                [](Options& o, const std::string& v) { o.output = v; }},
    OptionEntry{nullptr, "--rate", nullptr, "N",
                "target rate: 24 (also 24000/1001 or 23.976) or 12 recover the\n"
                "film; 6 to 30 otherwise keep frames by a fixed pattern (24)",
                [](Options& o, const std::string& v) { o.targetRate = ParseTargetRate(v); }},
    OptionEntry{nullptr, "--field-order", nullptr, "tff|bff|auto",
                "which field comes first in time (top and bottom say the same);\n"
                "tff sets the field-order flag of the processing record; auto: the\n"
                "order the clip's pictures show, found first (where they barely\n"
                "tell, the one its I tag declares, t or b); left out: the clip's\n"
                "order where the cadence is found from it, else tff",
                [](Options& o, const std::string& v) { o.fieldOrder = ParseFieldOrder(v); }},
    OptionEntry{nullptr, "--phases", nullptr, "FILE|auto",
                "phases to restore: one raw byte per frame, as in a project;\n"
                "auto: found from the clip as it is read, with drop marks where\n"
                "the save would lose a picture (./auto for a file named auto)",
                [](Options& o, const std::string& v) {
                  // Only the exact word "auto" starts the search. "./auto" or any other text is
                  // taken as a file path.
                  o.phases = v == "auto" ? PhaseSource::kAuto : PhaseSource::kFile;
                  o.phaseFile = v == "auto" ? std::string() : v;
                }},
    OptionEntry{nullptr, "--look-ahead", nullptr, "N|all",
                "with --phases auto or --field-order auto: frames read past a\n"
                "frame before its phase is decided and it is written (150); all:\n"
                "the whole clip first, in a pass of its own (a file only)",
                SetLookAhead},
    OptionEntry{nullptr, "--analyze", nullptr, nullptr,
                "find the field order, phases and drop marks, write --report and\n"
                "--store-phases, and no clip",
                [](Options& o, const std::string&) { o.analyzeOnly = true; }},
    OptionEntry{nullptr, "--report", nullptr, "FILE|-",
                "the analysis as JSON: field order, breaks with their keys, drop\n"
                "marks, frames that still comb; - prints it as text instead",
                [](Options& o, const std::string& v) { o.report = v; }},
    OptionEntry{nullptr, "--plan-out", nullptr, "FILE",
                "with --analyze or --phases auto: write the field order, phases and\n"
                "drop marks found to a plan, a small text file to read and edit",
                [](Options& o, const std::string& v) { o.planOut = v; }},
    OptionEntry{nullptr, "--plan", nullptr, "FILE",
                "render by a plan that --plan-out wrote: its field order, phases\n"
                "and drop marks, for a clip of its length",
                [](Options& o, const std::string& v) { o.planFile = v; }},
    OptionEntry{nullptr, "--key", "--keys", "FRAME:KEY ...",
                "key commands sent in order, e.g. 120:Home 300:Ctrl+Insert;\n"
                "keys Home, Insert, Delete (with Ctrl+), Button = reset all",
                AddKeys, true, true},
    OptionEntry{nullptr, "--drop-preferred", nullptr, "LIST",
                "frames marked to be left out first, e.g. 12,40-42", AddMarks, false, true},
    OptionEntry{nullptr, "--store-phases", nullptr, "FILE",
                "write the phases as the plug-in stores them, at the end",
                [](Options& o, const std::string& v) { o.storePhases = v; }},
    OptionEntry{nullptr, "--sheet", nullptr, "FILE.png",
                "contact sheet: source frames over output frames, with a legend;\n"
                "written as .png, .jpg, .bmp or .tga by its name; - is standard output",
                [](Options& o, const std::string& v) {
                  // The result of SheetFormat is dropped. The call runs while the command line is
                  // parsed, before any frame is read.
                  SheetFormat(v);
                  o.sheet = v;
                }},
    OptionEntry{nullptr, "--sheet-frames", nullptr, "F[:N]|report",
                "first frame and number of frames on the sheet (0:15); report: the\n"
                "frames the analysis names (breaks, drop marks, frames that comb)",
                SetSheetFrames},
    OptionEntry{nullptr, "--max-frames", nullptr, "N",
                "the most frames an edit may hold, told to the plug-in (1048576)", SetMaxFrames},
    OptionEntry{
        nullptr, "--sample-frames", nullptr, "N", "length of the built-in sample (60)",
        [](Options& o, const std::string& v) { o.sampleFrames = ParseCount(v, "sample length"); }},
    OptionEntry{"-q", "--quiet", nullptr, nullptr, "no progress and no summary",
                [](Options& o, const std::string&) { o.quiet = true; }},
    OptionEntry{"-v", "--verbose", nullptr, nullptr,
                "the analysis as text on standard error as well",
                [](Options& o, const std::string&) { o.verbose = true; }},
    OptionEntry{"-h", "--help", nullptr, nullptr, "this text",
                [](Options& o, const std::string&) { o.help = true; }},
    OptionEntry{nullptr, "--version", nullptr, nullptr, "the program's name and version",
                [](Options& o, const std::string&) { o.version = true; }},
};

// A linear search for an exact match on any of the three spellings, so no prefix or abbreviation
// is accepted.
const OptionEntry* Find(const std::string& name) {
  for (const OptionEntry& option : kOptions) {
    if ((option.shortName != nullptr && name == option.shortName) || name == option.longName ||
        (option.alias != nullptr && name == option.alias)) {
      return &option;
    }
  }
  return nullptr;
}

}  // namespace

// The span views the static array, so it stays valid for the life of the program.
std::span<const OptionEntry> OptionTable() { return kOptions; }

Options ParseOptions(int argc, const char* const* argv) {
  Options o;
  const OptionEntry* more = nullptr;  // the option that takes the words after it, if any
  std::vector<std::pair<const OptionEntry*, std::string>> given;  // the values so far
  // argv[0] is the program's name and is skipped.
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::string value;
    bool hasValue = false;
    // Only words that start with "--" split, at the first '=': "--phases=a=b" gives the value
    // "a=b". A short "-o=x" is looked up whole and is unknown.
    if (arg.rfind("--", 0) == 0 && arg.find('=') != std::string::npos) {
      value = arg.substr(arg.find('=') + 1);
      arg = arg.substr(0, arg.find('='));
      hasValue = true;
    }
    // Bare words, and a lone "-" not taken as a value, go to the last option that takes more
    // values, or else they are an error: "--key 2:Home 5:Ctrl+Home" hands both words to AddKeys.
    if (arg.empty() || arg[0] != '-' || arg == "-") {
      if (more == nullptr) throw CliError("unexpected argument " + Quoted(arg) + " (see --help)");
      more->apply(o, arg);
      continue;
    }
    const OptionEntry* option = Find(arg);
    if (option == nullptr) throw CliError("unknown option " + Quoted(arg) + " (see --help)");
    // A switch refuses "=value". An option with a value but no '=' takes the next word whatever it
    // is, so "-o -q" writes to a file named "-q".
    if (option->value == nullptr) {
      if (hasValue) throw CliError("option " + Printable(arg) + " takes no value");
    } else if (!hasValue) {
      if (i + 1 >= argc) throw CliError("option " + Printable(arg) + " needs a value");
      value = argv[++i];
    }
    // Only options that take a value and do not add are tracked. Switches may be repeated, and
    // adding options such as --key collect every use.
    if (option->value != nullptr && !option->adds) {
      // A second -o that silently won over the first would write where the user did not look.
      for (const auto& [earlier, earlierValue] : given) {
        // Repeats are compared by entry, not by spelling, so "-o a --output b" is caught.
        if (earlier != option) continue;
        throw CliError("option " + Printable(arg) + " given twice (" + Quoted(earlierValue) +
                       ", then " + Quoted(value) + "): give it once");
      }
      given.emplace_back(option, value);
    }
    // Setters run in command-line order, and any of them may throw CliError for a bad value.
    option->apply(o, value);
    // Any option, a switch included, ends the words that an earlier takesMore option was
    // collecting.
    more = option->takesMore ? option : nullptr;
  }
  return o;
}

// Two columns: the names are padded to column 25, and each help line after the first is indented
// to match.
std::string Usage(const std::string& firstLine) {
  constexpr size_t kHelpColumn = 25;
  std::string text = firstLine + "\n" +
                     "Runs a clip through the plug-in as the editor would and writes it at a "
                     "target rate.\n\n";
  for (const OptionEntry& option : kOptions) {
    std::string names = "  ";
    if (option.shortName != nullptr) names += std::string(option.shortName) + ", ";
    names += option.longName;
    if (option.alias != nullptr) names += std::string(", ") + option.alias;
    if (option.value != nullptr) names += std::string(" ") + option.value;
    // A long left column gets a line of its own.
    if (names.size() >= kHelpColumn) names += "\n";
    // After a newline the text grows by a full 25 spaces, so the help starts in column 25 of the
    // new line. Otherwise the names are only padded to 25. "  -i, --input FILE|-" is 20 characters
    // and gets 5 spaces, while "  --sheet-frames F[:N]|report" is 29 and ends its own line.
    names.resize(names.back() == '\n' ? names.size() + kHelpColumn : kHelpColumn, ' ');
    text += names;
    // Each '\n' in the help is followed by the indent, so its continuation lines line up under the
    // first.
    for (const char* c = option.help; *c != '\0'; ++c) {
      text += *c;
      if (*c == '\n') text += std::string(kHelpColumn, ' ');
    }
    text += '\n';
  }
  return text;
}

// The version is the project's, given by the build.
std::string VersionLine() { return "velbrin-cli " VELBRIN_VERSION; }

}  // namespace cli
