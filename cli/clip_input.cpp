/*
 * Opens the clip a run reads. With no input named, it uses the built-in sample clip. Otherwise it
 * builds a Y4M reader over a file, or over standard input for "-", and closes that file itself.
 */
#include "cli/clip_input.h"

#include <cerrno>
#include <cstring>

#include "cli/cli_error.h"
#include "cli/sample_clip.h"
#include "cli/system.h"
#include "cli/y4m_reader.h"

namespace cli {

ClipInput::ClipInput(const Options& o) {
  if (o.input.empty()) {
    // The sample is drawn in the order asked for; auto finds the order it was drawn in.
    const FieldOrder order = o.fieldOrder == FieldOrderChoice::kBottomFirst
                                 ? FieldOrder::kBottomFirst
                                 : FieldOrder::kTopFirst;
    source_ = std::make_unique<SampleClip>(o.sampleFrames, order);
    return;
  }
  // Standard input is switched to binary so the stream's bytes arrive unchanged; it is never
  // closed here.
  if (o.input == "-") {
    UseBinaryMode(stdin);
    file_ = stdin;
  } else {
    file_ = std::fopen(o.input.c_str(), "rb");
    if (file_ == nullptr)
      throw CliError("cannot open input " + o.input + ": " + std::strerror(errno));
  }
  // A 1 MiB full buffer is set before the reader's first read, which is when setvbuf must run.
  std::setvbuf(file_, nullptr, _IOFBF, 1 << 20);
  try {
    source_ = std::make_unique<Y4mReader>(file_, o.input == "-" ? "standard input" : o.input);
  } catch (...) {
    if (file_ != stdin) std::fclose(file_);
    throw;
  }
}

ClipInput::~ClipInput() {
  // The reader goes first because it reads from file_.
  source_.reset();
  if (file_ != nullptr && file_ != stdin) std::fclose(file_);
}

}  // namespace cli
