// velbrin-cli's manual page, in the roff of man(1), made from the same option table as the
// usage text so that the two never disagree.
#pragma once

#include <string>

namespace cli {

std::string ManualPage();

}  // namespace cli
