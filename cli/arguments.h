// The command line as plain data: which command, its options and its
// titles, read from argv by the tables of commands and options.
#ifndef TVCHECK_CLI_ARGUMENTS_H_
#define TVCHECK_CLI_ARGUMENTS_H_

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "frontend/title_check.h"

namespace tvcheck::cli {

// Exit statuses of the command line.
inline constexpr int kExitAllFound = 0;     // every title gave a result
inline constexpr int kExitSomeNoCard = 1;   // some title had no result
inline constexpr int kExitFetchFailed = 2;  // some fetch failed
inline constexpr int kExitWatchList = 3;    // the watch list could not be used
inline constexpr int kExitUsage = 64;       // the command line is wrong
inline constexpr int kExitIoError = 74;     // stdout could not be written

enum class Command {
  kWindow,  // no arguments at all
  kHelp,
  kVersion,
  kCheck,
  kWatchAdd,
  kWatchRemove,
  kWatchList,
  kWatchRun,
  kWatchCalendar,
  kWatchPin,
  kWatchUnpin,
  kWatchSeen,
  kWatchImport,
  kTray,
  kLogin,
  kLogout,
};

struct Arguments {
  Command command = Command::kWindow;
  bool json = false;
  bool notify = false;
  bool unseen = false;  // watch list: only entries with episodes to watch
  double intervalSeconds = kDefaultIntervalSeconds;
  // check --source: the one source to ask ("search" or "bangumi"); none:
  // the sources of the settings file.
  std::optional<std::string> source;
  // watch import --bangumi: the Bangumi user whose collection is read; ""
  // for the logged-in user's own.
  std::optional<std::string> bangumiUser;
  // UTF-8, as given; for check a lone "-" means: read them from stdin. For
  // watch pin, the title and then the subject; for watch seen, the title
  // and maybe an episode; for login and logout, the service.
  std::vector<std::string> titles;
  bool titlesFromStdin = false;
};

struct UsageError {
  std::string message;  // one line, without the program name
};

// Reads argv (argv[0] is the program). Options come before the titles; "--"
// ends them, so that a title may start with "-".
std::variant<Arguments, UsageError> ParseArguments(
    const std::vector<std::string>& args);

}  // namespace tvcheck::cli

#endif  // TVCHECK_CLI_ARGUMENTS_H_
