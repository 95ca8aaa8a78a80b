// Writes velbrin-cli's manual page to standard output, for the build to install.
#include <cstdio>

#include "cli/manual_page.h"

int main() { return std::fputs(cli::ManualPage().c_str(), stdout) < 0 ? 1 : 0; }
