// velbrin-cli: a command-line editor that runs the plug-in over a whole clip, frame after
// frame, and writes the frames that the plug-in keeps at the target rate.
#pragma once

namespace cli {

// The whole program: options, the run, and one line on standard error for any failure.
// Returns the exit status.
int Main(int argc, const char* const* argv);

}  // namespace cli
