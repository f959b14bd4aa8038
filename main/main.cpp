// The program: with arguments, the command line (check, watch, --help,
// --version), which needs no display; without, the window. The search host
// is fixed when the program is built.
#include "cli/command_line.h"
#include "window/program.h"

#ifndef TVCHECK_SEARCH_HOST
#error "TVCHECK_SEARCH_HOST must name the search host"
#endif

#ifdef TVCHECK_SEARCH_HOST_ENV
#include <cstdlib>
#endif

namespace {

const char* SearchHost() {
#ifdef TVCHECK_SEARCH_HOST_ENV
  // Only variants built for tests and benchmarks read the host from the
  // environment: their loopback port is known at run time.
  if (const char* host = std::getenv(TVCHECK_SEARCH_HOST_ENV)) return host;
#endif
  return TVCHECK_SEARCH_HOST;
}

}  // namespace

int main(int argc, char** argv) {
  // Decided before any Qt object exists, so that the command line never
  // loads a platform plugin.
  if (tvcheck::cli::WantsCommandLine(argc, argv)) {
    return tvcheck::cli::RunCommandLine(argc, argv, SearchHost());
  }
  return tvcheck::RunProgram(argc, argv, SearchHost());
}
