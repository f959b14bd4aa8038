// What the watch commands say on stderr about the list itself.
#include "cli/watch_file_said.h"

#include <cstdio>

#include "cli/arguments.h"
#include "cli/result_line.h"

namespace tvcheck::cli {

int WatchListFailed(const WatchListError& error) {
  Print(stderr, "tvcheck: " + error.message.toStdString() + "\n");
  return kExitWatchList;
}

void SayTheListIsEmpty() {
  Print(stderr, "追剧列表是空的；用 tvcheck watch add 剧名 加入。\n");
}

}  // namespace tvcheck::cli
