// The window program, started by the program when it is given no arguments.
#include "main/services.h"
#include "text/fatal_error.h"
#include "window/program.h"

int main(int argc, char** argv) {
  // Running out of memory ends the program with the report the text library
  // gives, not an unexplained abort.
  tvcheck::InstallAllocationFailureReport();
  return tvcheck::RunProgram(argc, argv, tvcheck::ProgramServices());
}
