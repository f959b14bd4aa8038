// The window program, started by the program when it is given no arguments,
// or the argument `tray`.
#include <cstring>

#include "main/services.h"
#include "text/fatal_error.h"
#include "window/program.h"

int main(int argc, char** argv) {
  // Running out of memory ends the program with the report the text library
  // gives, not an unexplained abort.
  tvcheck::InstallAllocationFailureReport();
  if (argc == 2 && std::strcmp(argv[1], "tray") == 0) {
    return tvcheck::RunTray(argc, argv, tvcheck::ProgramServices(),
                            tvcheck::TrayIntervalOverride());
  }
  return tvcheck::RunProgram(argc, argv, tvcheck::ProgramServices());
}
