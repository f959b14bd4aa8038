// The watch commands: add, remove, list and run over the watch list file.
#ifndef TVCHECK_CLI_WATCH_COMMANDS_H_
#define TVCHECK_CLI_WATCH_COMMANDS_H_

#include <string>

#include "check/title_result.h"
#include "cli/arguments.h"

namespace tvcheck::cli {

// Runs one of the watch commands; returns the exit status.
int RunWatchCommand(const Arguments& args, const std::string& searchPrefix);

// Shared by check and watch run: one title checked as a fresh window would,
// with its diagnostics logged, and the polite pause between two requests.
TitleResult CheckOneTitle(const std::string& title,
                          const std::string& searchPrefix);
void PauseBetweenRequests(double seconds);

}  // namespace tvcheck::cli

#endif  // TVCHECK_CLI_WATCH_COMMANDS_H_
