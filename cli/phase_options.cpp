/*
 * Parses the parts of option values that name counts, frames and keys, and reads phase files.
 * Split breaks a value at commas and spaces, and the parsers build on ParseCount, which takes
 * plain decimal digits up to INT32_MAX. ReadFileUpTo reads at most one byte past a limit, so
 * ReadPhaseFile can tell a file that is too long without holding all of it.
 */
#include "cli/phase_options.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "abi/editor_abi.h"
#include "cli/cli_error.h"

namespace cli {
namespace {

// Lowers ASCII letters only, whatever the locale, so key names match in any case.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Commas and spaces both separate, and runs of them give no empty items: "12,,40 41" gives 12, 40
// and 41.
std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : text) {
    if (c == ',' || c == ' ') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part.push_back(c);
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

}  // namespace

int32_t ParseCount(const std::string& text, const std::string& what) {
  long long value = 0;
  // Ten digits reach at most 9999999999, which a long long holds, so the INT32_MAX check sees the
  // true value. A sign or empty text is refused.
  if (text.empty() || text.size() > 10) throw CliError("bad " + what + " " + Quoted(text));
  for (char c : text) {
    if (c < '0' || c > '9') throw CliError("bad " + what + " " + Quoted(text));
    value = value * 10 + (c - '0');
  }
  if (value > INT32_MAX) throw CliError(what + " " + Quoted(text) + " is too large");
  return static_cast<int32_t>(value);
}

std::vector<KeyCommand> ParseKeyCommands(const std::string& text) {
  // Names are matched after lowering, with "ins" and "del" as short forms. Button has key code 0,
  // which is how Ctrl+Button is told apart and refused.
  static const struct {
    const char* name;
    uint32_t key;
  } kKeys[] = {{"home", VK_HOME},     {"insert", VK_INSERT}, {"ins", VK_INSERT},
               {"delete", VK_DELETE}, {"del", VK_DELETE},    {"button", 0}};
  std::vector<KeyCommand> commands;
  for (const std::string& item : Split(text)) {
    // Only the first colon splits: "1:2:Home" gives the key name "2:home", which is unknown.
    const size_t colon = item.find(':');
    if (colon == std::string::npos)
      throw CliError("bad key command " + Quoted(item) + ": expected FRAME:KEY, e.g. 120:Home");
    KeyCommand command;
    command.text = item;
    command.frame = ParseCount(item.substr(0, colon), "frame number in key command");
    std::string name = Lower(item.substr(colon + 1));
    // The "ctrl+" prefix is stripped before the lookup, so "Ctrl+Insert" and "ctrl+ins" give the
    // same command with ctrl set.
    if (name.rfind("ctrl+", 0) == 0) {
      command.ctrl = true;
      name = name.substr(5);
    }
    bool known = false;
    for (const auto& k : kKeys) {
      if (name == k.name) {
        command.virtualKey = k.key;
        known = true;
      }
    }
    // Refuses any name missing from kKeys, and Ctrl combined with Button's code 0.
    if (!known || (command.ctrl && command.virtualKey == 0)) {
      throw CliError("unknown key in " + Quoted(item) +
                     ": use Home, Insert or Delete, each optionally as Ctrl+KEY, or Button");
    }
    commands.push_back(command);
  }
  return commands;
}

std::vector<int32_t> ParseFrameList(const std::string& text) {
  std::vector<int32_t> frames;
  // Ranges are spelled out, so their total is held to a bound: a list of a few bytes must not
  // take gigabytes however often it repeats a long range.
  const auto add = [&frames, &text](int32_t first, int32_t last) {
    // The new total would be frames.size() + (last - first) + 1, so a list may reach
    // kMostListedFrames exactly and no further. last - first cannot overflow, since both are
    // non-negative and first is not above last.
    if (frames.size() + static_cast<size_t>(last - first) >= kMostListedFrames) {
      throw CliError("frame list " + Quoted(text, 40) + " names more than " +
                     std::to_string(kMostListedFrames) + " frames");
    }
    for (int32_t f = first; f <= last; ++f) frames.push_back(f);
  };
  for (const std::string& item : Split(text)) {
    // The first dash splits, so "-5" leaves an empty first number that ParseCount refuses: no
    // negative frame ever parses.
    const size_t dash = item.find('-');
    if (dash == std::string::npos) {
      const int32_t frame = ParseCount(item, "frame number");
      add(frame, frame);
      continue;
    }
    const int32_t first = ParseCount(item.substr(0, dash), "frame number");
    const int32_t last = ParseCount(item.substr(dash + 1), "frame number");
    // A reversed range such as 42-40 is refused, not swapped. 40-40 gives one frame.
    if (last < first) throw CliError("bad frame range " + Quoted(item));
    add(first, last);
  }
  return frames;
}

std::vector<uint8_t> ReadFileUpTo(const std::string& path, size_t most, const std::string& what) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr)
    throw CliError("cannot open " + what + " file " + path + ": " + std::strerror(errno));
  std::vector<uint8_t> bytes;
  uint8_t chunk[65536];
  // Each read asks for at most most + 1 minus what is held, so the loop stops holding at most most
  // + 1 bytes: with most = 100, a longer file yields 101 bytes.
  size_t got = 0;
  // Reading stops one byte past the most that is taken, so that a file of any length costs no
  // more memory than what it is meant for.
  while (bytes.size() <= most &&
         (got = std::fread(chunk, 1, std::min(sizeof chunk, most + 1 - bytes.size()), file)) > 0)
    bytes.insert(bytes.end(), chunk, chunk + got);
  // End of file also ends the loop, and ferror tells a read error apart from it.
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) throw CliError("read error in " + what + " file " + path);
  return bytes;
}

std::vector<uint8_t> ReadPhaseFile(const std::string& path, size_t most) {
  std::vector<uint8_t> bytes = ReadFileUpTo(path, most, "phase");
  // Holding most + 1 bytes is how a longer file shows itself, so the message can say only "or
  // more".
  if (bytes.size() > most) {
    throw CliError("phase file " + path + " holds " + std::to_string(most + 1) +
                   " frames or more, more than the plug-in's capacity of " + std::to_string(most) +
                   " (--max-frames)");
  }
  return bytes;
}

}  // namespace cli
