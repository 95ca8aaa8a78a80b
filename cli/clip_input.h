// The clip a run reads: the built-in sample, or a stream from a file or standard input, with
// the file it owns.
#pragma once

#include <cstdio>
#include <memory>

#include "cli/options.h"
#include "cli/stream_format.h"

namespace cli {

class ClipInput {
 public:
  // Throws CliError when the file cannot be opened or its stream header is bad.
  explicit ClipInput(const Options& options);
  // The reader stops before its file is closed.
  ~ClipInput();
  ClipInput(const ClipInput&) = delete;
  ClipInput& operator=(const ClipInput&) = delete;

  FrameSource& Source() { return *source_; }

 private:
  std::FILE* file_ = nullptr;  // owned unless it is standard input
  std::unique_ptr<FrameSource> source_;
};

}  // namespace cli
