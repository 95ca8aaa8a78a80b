#include "cli/options.h"

#include "cli/cli_error.h"

namespace cli {

const char kUsage[] =
    "usage: velbrin-cli --plugin Velbrin.qvf [options]\n"
    "Runs a clip through the plug-in as the editor would and writes it at a target rate.\n"
    "\n"
    "  --plugin PATH          the plug-in DLL (required)\n"
    "  -i, --input FILE|-     YUV4MPEG2 stream, 4:4:4 16-bit (C444p16); - reads standard\n"
    "                         input; without it a built-in 3:2 pulldown sample is used\n"
    "  -o, --output FILE|-    where the clip goes; - is standard output; none: not written\n"
    "  --rate N               target rate against a 30 fps source: 24, 12, 30, ... (24)\n"
    "  --field-order tff|bff  which field comes first in time; tff sets the field-order\n"
    "                         flag of the processing record (tff)\n"
    "  --phases FILE          phases to restore: one raw byte per frame, as in a project\n"
    "  --key FRAME:KEY ...    key commands sent in order, e.g. 120:Home 300:Ctrl+Insert;\n"
    "                         keys Home, Insert, Delete (with Ctrl+), Button = reset all\n"
    "  --drop-preferred LIST  frames marked to be left out first, e.g. 12,40-42\n"
    "  --store-phases FILE    write the phases as the plug-in stores them, at the end\n"
    "  --sheet FILE.png       contact sheet: source frames over output frames\n"
    "  --sheet-frames F[:N]   first frame and number of frames on the sheet (0:15)\n"
    "  --max-frames N         the most frames an edit may hold, told to the plug-in (1048576)\n"
    "  --sample-frames N      length of the built-in sample (60)\n"
    "  -q, --quiet            no progress and no summary\n";

namespace {

FieldOrder ParseFieldOrder(const std::string& text) {
  if (text == "tff" || text == "top") return FieldOrder::kTopFirst;
  if (text == "bff" || text == "bottom") return FieldOrder::kBottomFirst;
  throw CliError("bad field order '" + text + "': use tff or bff");
}

}  // namespace

Options ParseOptions(int argc, char** argv) {
  Options o;
  bool keyMode = false;  // words after --key that are not options are further key commands
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::string value;
    bool hasValue = false;
    if (arg.rfind("--", 0) == 0 && arg.find('=') != std::string::npos) {
      value = arg.substr(arg.find('=') + 1);
      arg = arg.substr(0, arg.find('='));
      hasValue = true;
    }
    if (arg.empty() || arg[0] != '-' || arg == "-") {
      if (!keyMode) throw CliError("unexpected argument '" + arg + "' (see --help)");
      for (const KeyCommand& k : ParseKeyCommands(arg)) o.keys.push_back(k);
      continue;
    }
    keyMode = false;
    const auto next = [&]() -> std::string {
      if (hasValue) return value;
      if (i + 1 >= argc) throw CliError("option " + arg + " needs a value");
      return argv[++i];
    };
    if (arg == "-h" || arg == "--help") {
      o.help = true;
    } else if (arg == "--plugin") {
      o.plugin = next();
    } else if (arg == "-i" || arg == "--input") {
      o.input = next();
    } else if (arg == "-o" || arg == "--output") {
      o.output = next();
    } else if (arg == "--rate") {
      o.targetRate = ParseCount(next(), "target rate");
    } else if (arg == "--field-order") {
      o.fieldOrder = ParseFieldOrder(next());
    } else if (arg == "--phases") {
      o.phaseFile = next();
    } else if (arg == "--key" || arg == "--keys") {
      for (const KeyCommand& k : ParseKeyCommands(next())) o.keys.push_back(k);
      keyMode = true;
    } else if (arg == "--drop-preferred") {
      for (int32_t f : ParseFrameList(next())) o.dropPreferred.push_back(f);
    } else if (arg == "--store-phases") {
      o.storePhases = next();
    } else if (arg == "--sheet") {
      o.sheet = next();
    } else if (arg == "--sheet-frames") {
      const std::string range = next();
      const size_t colon = range.find(':');
      o.sheetFirst = ParseCount(range.substr(0, colon), "first frame of the sheet");
      if (colon != std::string::npos)
        o.sheetCount = ParseCount(range.substr(colon + 1), "number of frames on the sheet");
      if (o.sheetCount < 1 || o.sheetCount > 1000)
        throw CliError("the sheet takes 1 to 1000 frames");
      o.sheetRangeGiven = true;
    } else if (arg == "--max-frames") {
      o.maxFrames = ParseCount(next(), "maximum frame count");
      if (o.maxFrames < 1) throw CliError("--max-frames must be at least 1");
    } else if (arg == "--sample-frames") {
      o.sampleFrames = ParseCount(next(), "sample length");
    } else if (arg == "-q" || arg == "--quiet") {
      o.quiet = true;
    } else {
      throw CliError("unknown option '" + arg + "' (see --help)");
    }
  }
  if (!o.help && o.plugin.empty()) throw CliError("no plug-in given: use --plugin PATH");
  return o;
}

}  // namespace cli
