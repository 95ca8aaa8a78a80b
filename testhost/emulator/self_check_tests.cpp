// The emulator back-end's own machinery, checked before it is trusted with the plug-in: the
// spans it grants are what the plug-in is held to, and a stray access comes back as a report
// that names the callback, the region and where in the module the instruction lies.
#include <cctype>
#include <string>
#include <vector>

#include "backend.h"
#include "emulator.h"
#include "fake_host.h"
#include "guarded_memory.h"
#include "harness.h"
#include "host_layout.h"
#include "plugin.h"
#include "render_check.h"

namespace testhost {
namespace {

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Whether one report holds every word, in either case (addresses are hexadecimal).
bool Mentions(const std::vector<std::string>& reports, std::initializer_list<std::string> words) {
  for (const std::string& report : reports) {
    bool all = true;
    for (const std::string& word : words)
      all = all && Lower(report).find(Lower(word)) != std::string::npos;
    if (all) return true;
  }
  return false;
}

std::string Joined(const std::vector<std::string>& reports) {
  std::string text;
  for (const std::string& report : reports) text += (text.empty() ? "" : " | ") + report;
  return text.empty() ? "nothing" : text;
}

// StoreProjectData writes 8 entries into a buffer of which only 7 bytes are granted.
void WritePastTheSpanReported() {
  StartSession();
  WriteTable(DefaultPattern());
  fakeHost.frameCount = 8;
  GuardedBytes buffer(8, 0xEE, "project data buffer");
  buffer.Grant({{0, 7, Access::kWrite}});
  GuardedBytes length(4, 0, "project data length word");
  ReportCapture capture;
  CallModule(
      "StoreProjectData", WordAt(plugin.hostCopy.data(), filter_table::kStoreProjectData),
      {Address(plugin.hostCopy.data()), kEdit, Address(buffer.data()), Address(length.data())});
  // The copy may store byte 7 within a wider write that starts a little before it.
  bool named = false;
  for (size_t start = 0; start <= 7; ++start)
    named =
        named || Mentions(capture.reports, {"StoreProjectData", "write", "project data buffer",
                                            Hex(Address(buffer.data() + start)), "module offset"});
  Check(named, "a write of byte 7 is not reported as such: " + Joined(capture.reports));
}

// A woven frame whose source pictures grant the other field than the one the frame takes.
void ReadOfAnotherFieldReported() {
  StartSession();
  WriteTable(DefaultPattern());
  fakeHost.sourceShape = {4, 4, 4};
  GuardedBytes out(4 * 4 * kBytesPerPixel, 0, "output picture");
  out.Grant(PictureRows(4, 4, 4, Rows::kAll, Access::kWrite));
  uint32_t words[processing_record::kWords] = {};
  words[processing_record::kPicture / 4] = Address(out.data());
  words[processing_record::kWidth / 4] = 4;
  words[processing_record::kHeight / 4] = 4;
  words[processing_record::kPitch / 4] = 4;
  words[processing_record::kFrameNumber / 4] = 5;
  words[processing_record::kEditHandle / 4] = kEdit;
  const GuardedBytes processing = EditorProcessingRecord(words);
  fakeHost.previousRows = Rows::kOdd;
  fakeHost.currentRows = Rows::kEven;
  ReportCapture capture;
  CallModule("RenderFrame", WordAt(plugin.hostCopy.data(), filter_table::kRenderFrame),
             {Address(plugin.hostCopy.data()), Address(processing.data())});
  Check(Mentions(capture.reports, {"RenderFrame", "read", "previous source picture"}),
        "reads of the previous picture's other field not reported: " + Joined(capture.reports));
  Check(Mentions(capture.reports, {"RenderFrame", "read", "(source picture"}),
        "reads of the current picture's other field not reported: " + Joined(capture.reports));
  ForgetCalls();
}

const TestCase kCases[] = {
    {"emulator reports a write past the granted span with callback, address, region and offset",
     WritePastTheSpanReported},
    {"emulator reports reads of source rows the frame does not take", ReadOfAnotherFieldReported},
};

}  // namespace

std::span<const TestCase> BackendSelfCheckCases() { return kCases; }

}  // namespace testhost
