// What the emulator back-end offers its own self-checks beyond the common back-end interface.
#pragma once

#include <string>
#include <vector>

namespace testhost {

// While one lives, what the emulator reports of a call is collected in `reports` instead of
// failing the running case.
class ReportCapture {
 public:
  ReportCapture();
  ~ReportCapture();
  ReportCapture(const ReportCapture&) = delete;
  ReportCapture& operator=(const ReportCapture&) = delete;

  std::vector<std::string> reports;
};

}  // namespace testhost
