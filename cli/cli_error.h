// The one way the command-line host gives up: a message for the user, printed on one line.
#pragma once

#include <stdexcept>
#include <string>

namespace cli {

struct CliError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace cli
