// The one way the command-line host gives up: a message for the user, printed on one line.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace cli {

struct CliError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Text from an input or an argument as a message shows it: printable ASCII as it is, every
// other byte as \xNN, and at most `most` bytes of it before "...". Whatever a stream or an
// option holds, the message stays one short line, with nothing a terminal would act on.
inline std::string Printable(const std::string& text, size_t most = 60) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string shown;
  for (size_t i = 0; i < text.size() && i < most; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7F) {
      shown.push_back(static_cast<char>(c));
    } else {
      shown += "\\x";
      shown.push_back(kHex[c >> 4]);
      shown.push_back(kHex[c & 15]);
    }
  }
  if (text.size() > most) shown += "...";
  return shown;
}

// The same in single quotes.
inline std::string Quoted(const std::string& text, size_t most = 60) {
  // Appended rather than concatenated: g++ 12 at -O3 warns wrongly about "'" + text.
  std::string quoted(1, '\'');
  quoted += Printable(text, most);
  quoted.push_back('\'');
  return quoted;
}

}  // namespace cli
