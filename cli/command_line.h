// The command line: check titles from a terminal or a script, and keep the
// watch list, without a window.
#ifndef TVCHECK_CLI_COMMAND_LINE_H_
#define TVCHECK_CLI_COMMAND_LINE_H_

#include <string>
#include <vector>

#include "frontend/check_plan.h"

namespace tvcheck::cli {

// Whether these arguments (argv[0] first) are for the command line rather
// than the window program: any argument at all, but the command `tray`
// (without options; `tray --help` is the command line's).
bool WantsCommandLine(int argc, char** argv);

// Runs the command the arguments name, asking the services given, then
// closes standard output. Returns the exit status. Needs no display: it runs
// on a QCoreApplication of its own.
int RunCommandLine(int argc, char** argv, const Services& services);

}  // namespace tvcheck::cli

#endif  // TVCHECK_CLI_COMMAND_LINE_H_
