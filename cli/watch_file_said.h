// What the watch commands say on stderr about the list itself.
#ifndef TVCHECK_CLI_WATCH_FILE_SAID_H_
#define TVCHECK_CLI_WATCH_FILE_SAID_H_

#include "frontend/watch_list.h"

namespace tvcheck::cli {

// Says the error and gives the exit status for it.
int WatchListFailed(const WatchListError& error);

// Said on stderr, so that stdout stays empty for scripts.
void SayTheListIsEmpty();

}  // namespace tvcheck::cli

#endif  // TVCHECK_CLI_WATCH_FILE_SAID_H_
