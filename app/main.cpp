// The program: no command line, no settings; the search host is fixed when
// the program is built.
#include "app/program.h"

#ifndef TVCHECK_SEARCH_HOST
#error "TVCHECK_SEARCH_HOST must name the search host"
#endif

int main(int argc, char** argv) {
  return tvcheck::RunProgram(argc, argv, TVCHECK_SEARCH_HOST);
}
