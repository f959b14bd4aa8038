#include "cli/watch_commands.h"

#include <cstdio>

namespace tvcheck::cli {

int RunWatchCommand(const Arguments&, const std::string&) {
  std::fputs("tvcheck: the watch list is not built yet\n", stderr);
  return kExitWatchList;
}

}  // namespace tvcheck::cli
