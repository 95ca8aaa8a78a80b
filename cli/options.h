// The command line of velbrin-cli.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/phase_options.h"
#include "cli/sample_clip.h"

namespace cli {

struct Options {
  std::string plugin;
  std::string input;   // empty: the built-in sample; "-": standard input
  std::string output;  // empty: no clip is written; "-": standard output
  int32_t targetRate = 24;
  FieldOrder fieldOrder = FieldOrder::kTopFirst;
  std::string phaseFile;
  std::vector<KeyCommand> keys;
  std::vector<int32_t> dropPreferred;
  std::string storePhases;
  std::string sheet;
  int32_t sheetFirst = 0;
  int32_t sheetCount = 15;
  bool sheetRangeGiven = false;
  int32_t maxFrames = 1 << 20;
  int32_t sampleFrames = 60;
  bool quiet = false;
  bool help = false;
};

Options ParseOptions(int argc, char** argv);
extern const char kUsage[];

}  // namespace cli
