// The user's say over the phases and marks, as given on the command line: key commands at
// frames, frame lists and a stored phase file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace cli {

// A key pressed in the editor's main window while `frame` is shown, or the filter's push
// button (which takes no frame).
struct KeyCommand {
  int32_t frame = 0;
  uint32_t virtualKey = 0;  // 0 for the push button
  bool ctrl = false;
  std::string text;  // as the user wrote it, for messages
};

// "120:Home", "300:Ctrl+Insert", "7:Delete", "0:Button". Several may be given in one
// argument, separated by commas or spaces.
std::vector<KeyCommand> ParseKeyCommands(const std::string& text);

// The most frames one list may name, counting each frame of a range: as many as an edit holds
// by default, far more than any clip has marks for.
inline constexpr size_t kMostListedFrames = size_t{1} << 20;

// "3,7,10-14": frame numbers, each 0 or more, ranges spelled out.
std::vector<int32_t> ParseFrameList(const std::string& text);

// A whole non-negative number of at most 31 bits; `what` names it in the error.
int32_t ParseCount(const std::string& text, const std::string& what);

// The bytes of a file, read no further than one byte past `most`: a longer file gives
// `most` + 1 bytes. `what` names the kind of file in errors ("phase": "phase file x.bin").
std::vector<uint8_t> ReadFileUpTo(const std::string& path, size_t most, const std::string& what);

// The phases as the plug-in stores them in a project: one raw byte per frame. A file of more
// than `most` bytes is refused, having been read no further than that; the default is the
// largest capacity an edit can be given.
std::vector<uint8_t> ReadPhaseFile(const std::string& path, size_t most = INT32_MAX);

}  // namespace cli
