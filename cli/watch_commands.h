// The watch commands: add, remove, list and run over the watch list file.
#ifndef TVCHECK_CLI_WATCH_COMMANDS_H_
#define TVCHECK_CLI_WATCH_COMMANDS_H_

#include <string>

#include "cli/arguments.h"

namespace tvcheck::cli {

// Runs one of the watch commands; returns the exit status.
int RunWatchCommand(const Arguments& args, const std::string& searchPrefix);

}  // namespace tvcheck::cli

#endif  // TVCHECK_CLI_WATCH_COMMANDS_H_
