// The program: with arguments, the command line (check, watch, --help,
// --version), which needs no display; without, the window. The search host
// is fixed when the program is built.
#include "cli/command_line.h"
#include "window/program.h"

#ifndef TVCHECK_SEARCH_HOST
#error "TVCHECK_SEARCH_HOST must name the search host"
#endif

int main(int argc, char** argv) {
  // Decided before any Qt object exists, so that the command line never
  // loads a platform plugin.
  if (tvcheck::cli::WantsCommandLine(argc, argv)) {
    return tvcheck::cli::RunCommandLine(argc, argv, TVCHECK_SEARCH_HOST);
  }
  return tvcheck::RunProgram(argc, argv, TVCHECK_SEARCH_HOST);
}
