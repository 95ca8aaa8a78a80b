// libFuzzer target: the phase file, read from a path as velbrin-cli reads it. The first two
// bytes give the most frames taken (the plug-in's capacity), the rest is the file. A file
// within it comes back byte for byte; a longer one is refused with one line, having cost no
// more memory than the capacity allows, whatever its length.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli_error.h"
#include "cli/phase_options.h"
#include "fuzz/cli_fuzz_support.h"

namespace {

std::string Path() {
  static const std::string path =
      fuzz::TempRoot() + "/velbrin-phase-fuzz-" + std::to_string(getpid());
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t most = static_cast<size_t>(data[0] | data[1] << 8);
  const std::vector<uint8_t> bytes(data + 2, data + size);
  std::FILE* f = std::fopen(Path().c_str(), "wb");
  fuzz::Check(f != nullptr, "cannot write " + Path());
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);

  const fuzz::HeapWatch heap;
  try {
    const std::vector<uint8_t> phases = cli::ReadPhaseFile(Path(), most);
    fuzz::Check(bytes.size() <= most, "a phase file longer than the capacity was taken");
    fuzz::Check(phases == bytes, "the phases read are not the file's bytes");
    heap.Check(2 * most + 1024, "after reading");
  } catch (const cli::CliError& e) {
    fuzz::CheckOneLineError(e.what(), "phase file ");
    fuzz::Check(bytes.size() > most, "a phase file within the capacity was refused");
    heap.Check(1024, "after the refusal");
  }
  // Each input's file goes with it, so that a run ended by its time limit leaves nothing.
  std::remove(Path().c_str());
  return 0;
}
