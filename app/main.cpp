// The program: no command line, no settings; the search host is fixed when
// the program is built.
#include "app/program.h"

#ifdef TVCHECK_FIRST_PAINT_PROBE
#include "bench/app/first_paint_probe.h"
#endif

#ifndef TVCHECK_SEARCH_HOST
#error "TVCHECK_SEARCH_HOST must name the search host"
#endif

int main(int argc, char** argv) {
#ifdef TVCHECK_FIRST_PAINT_PROBE
  return tvcheck::RunProgram(argc, argv, TVCHECK_SEARCH_HOST,
                             &tvcheck::ProbeFirstPaint);
#else
  return tvcheck::RunProgram(argc, argv, TVCHECK_SEARCH_HOST);
#endif
}
