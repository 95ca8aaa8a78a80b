/*
 * Calls cli::HandleInterrupts before cli::Main, and returns Main's result as the exit status.
 */
#include "cli/run.h"
#include "cli/system.h"

int main(int argc, char** argv) {
  cli::HandleInterrupts();
  return cli::Main(argc, argv);
}
