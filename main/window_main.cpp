// The window program, started by the program when it is given no arguments.
#include "text/fatal_error.h"
#include "window/program.h"

#ifdef TVCHECK_SEARCH_HOST_ENV
#include <cstdlib>
#endif

#ifndef TVCHECK_SEARCH_HOST
#error "TVCHECK_SEARCH_HOST must name the search host"
#endif

namespace {

const char* SearchHost() {
#ifdef TVCHECK_SEARCH_HOST_ENV
  // Test and benchmark variants only: see main.cpp.
  if (const char* host = std::getenv(TVCHECK_SEARCH_HOST_ENV)) return host;
#endif
  return TVCHECK_SEARCH_HOST;
}

}  // namespace

int main(int argc, char** argv) {
  // Running out of memory ends the program with the report the text library
  // gives, not an unexplained abort.
  tvcheck::InstallAllocationFailureReport();
  return tvcheck::RunProgram(argc, argv, SearchHost());
}
