// libFuzzer target: the options that carry lists, ranges and numbers, as text, and the whole
// command line. The first byte picks what the rest is: a frame list (--drop-preferred), key
// commands (--key), a count, or a command line with its words separated by NUL bytes. Each is
// accepted or refused with one line; what is accepted is held to what the text says.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/cli_error.h"
#include "cli/options.h"
#include "cli/phase_options.h"
#include "fuzz/cli_fuzz_support.h"

namespace {

// The count that `text` spells, or -1 where it spells none of at most 31 bits.
int64_t CountOf(const std::string& text) {
  if (text.empty() || text.size() > 10) return -1;
  int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
  }
  return v > INT32_MAX ? -1 : v;
}

void FrameList(const std::string& text) {
  std::vector<int32_t> frames;
  try {
    frames = cli::ParseFrameList(text);
  } catch (const cli::CliError& e) {
    fuzz::CheckOneLineError(e.what(), "");
    return;
  }
  fuzz::Check(frames.size() <= cli::kMostListedFrames, "a list of more frames than the most");
  // Written back as single frames, the list reads as the same frames.
  std::string again;
  for (int32_t f : frames) {
    fuzz::Check(f >= 0, "a negative frame in a list");
    again += std::to_string(f) + ",";
  }
  fuzz::Check(cli::ParseFrameList(again) == frames, "a list written out reads differently");
}

void Keys(const std::string& text) {
  std::vector<cli::KeyCommand> keys;
  try {
    keys = cli::ParseKeyCommands(text);
  } catch (const cli::CliError& e) {
    fuzz::CheckOneLineError(e.what(), "");
    return;
  }
  for (const cli::KeyCommand& k : keys) {
    fuzz::Check(k.frame >= 0, "a key at a negative frame");
    fuzz::Check(k.virtualKey != 0 || !k.ctrl, "the button with Ctrl");
    // Each command's own text reads as that command alone.
    const std::vector<cli::KeyCommand> one = cli::ParseKeyCommands(k.text);
    fuzz::Check(one.size() == 1 && one[0].frame == k.frame && one[0].virtualKey == k.virtualKey &&
                    one[0].ctrl == k.ctrl,
                "a key command's text reads differently: " + k.text);
  }
}

void Count(const std::string& text) {
  const int64_t want = CountOf(text);
  try {
    const int32_t n = cli::ParseCount(text, "count");
    fuzz::Check(want == n, "'" + text + "' read as " + std::to_string(n));
  } catch (const cli::CliError& e) {
    fuzz::CheckOneLineError(e.what(), "");
    fuzz::Check(want < 0, "'" + text + "' refused");
  }
}

void CommandLine(const std::string& text) {
  std::vector<std::string> words;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\0') {
      words.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  std::vector<const char*> argv = {"velbrin-cli"};
  for (const std::string& w : words) argv.push_back(w.c_str());
  try {
    const cli::Options o = cli::ParseOptions(static_cast<int>(argv.size()), argv.data());
    fuzz::Check(o.maxFrames >= 1, "a capacity below 1");
    fuzz::Check(o.targetRate >= 6 && o.targetRate <= 30,
                "a target rate the plug-in does not serve");
    fuzz::Check(o.dropPreferred.size() <= words.size() * cli::kMostListedFrames,
                "more marks than the lists name");
  } catch (const cli::CliError& e) {
    fuzz::CheckOneLineError(e.what(), "");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 4) {
    case 0:
      FrameList(text);
      break;
    case 1:
      Keys(text);
      break;
    case 2:
      Count(text);
      break;
    default:
      CommandLine(text);
      break;
  }
  return 0;
}
