// The command line of velbrin-cli: one table of options drives both the parser and the usage
// text, and the README's list of options is held to it by a test.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "cli/phase_options.h"
#include "cli/sample_clip.h"

namespace cli {

// Which field comes first in time: forced, or the order the clip's pictures show. Left
// unset, it is the clip's order wherever the cadence is found from the clip, and top field
// first otherwise.
enum class FieldOrderChoice : uint8_t { kUnset, kTopFirst, kBottomFirst, kAuto };

// Where the phases come from: the plug-in's default pattern (with any key commands), a stored
// phase file, or the clip's pictures, found before rendering with drop marks where a save
// needs them.
enum class PhaseSource : uint8_t { kPattern, kFile, kAuto };

// How many frames past a frame the cadence search has measured before it decides that frame,
// when the cadence is found as the clip is rendered: far enough that on every clip we know of
// it decides as a search of the whole clip would (see BENCHMARKS.md).
inline constexpr int32_t kDefaultLookAhead = 150;

struct Options {
  std::string plugin;
  std::string input;   // empty: the built-in sample; "-": standard input
  std::string output;  // empty: no clip is written; "-": standard output
  int32_t targetRate = 24;
  FieldOrderChoice fieldOrder = FieldOrderChoice::kUnset;
  PhaseSource phases = PhaseSource::kPattern;
  std::string phaseFile;  // with PhaseSource::kFile
  // Frames measured ahead of the one rendered when the cadence is found as the clip streams;
  // 0: the whole clip is searched first, in a pass of its own.
  int32_t lookAhead = kDefaultLookAhead;
  bool analyzeOnly = false;
  std::string report;    // the analysis: JSON to a file, or "-" for text on standard output
  std::string planFile;  // field order, phases and drop marks found before, to render by
  std::string planOut;   // where the analysis writes them
  std::vector<KeyCommand> keys;
  std::vector<int32_t> dropPreferred;
  std::string storePhases;
  std::string sheet;
  int32_t sheetFirst = 0;
  int32_t sheetCount = 15;
  bool sheetRangeGiven = false;
  bool sheetFromReport = false;  // the frames the analysis names, in place of a range
  int32_t maxFrames = 1 << 20;
  int32_t sampleFrames = 60;
  bool quiet = false;
  bool verbose = false;  // the analysis as text on standard error too
  bool help = false;
  bool version = false;
};

// One option: its spellings, the value it takes (null for a switch), its help and what it
// does to the options.
struct OptionEntry {
  const char* shortName;  // "-i", or null
  const char* longName;   // "--input"
  const char* alias;      // a second long spelling, or null
  const char* value;      // how the usage text names the value; null: the option takes none
  const char* help;       // lines of the usage text, separated by '\n'
  void (*apply)(Options& options, const std::string& value);
  bool takesMore = false;  // words that follow and are not options are further values
  // Each use adds to what the ones before gave; any other option with a value is given once.
  bool adds = false;
};

std::span<const OptionEntry> OptionTable();

// Throws CliError for an unknown option, a missing or bad value, an option with a value given
// twice (unless it adds up) or a stray argument.
Options ParseOptions(int argc, const char* const* argv);

// The usage text, from the option table; `firstLine` says how the program is called.
std::string Usage(const std::string& firstLine);

// "velbrin-cli 0.3.0", what --version prints.
std::string VersionLine();

}  // namespace cli
