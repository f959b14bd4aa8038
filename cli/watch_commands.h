// The watch commands: add, remove, list and run over the watch list file.
#ifndef TVCHECK_CLI_WATCH_COMMANDS_H_
#define TVCHECK_CLI_WATCH_COMMANDS_H_

#include "check/source_check.h"
#include "cli/arguments.h"

namespace tvcheck::cli {

// Runs one of the watch commands, a run asking the plan's sources; returns
// the exit status.
int RunWatchCommand(const Arguments& args, const SourcePlan& plan);

}  // namespace tvcheck::cli

#endif  // TVCHECK_CLI_WATCH_COMMANDS_H_
