// The command line as plain data: which command, its options and its titles;
// and the one table of commands and options that the parser, --help, the
// manuals, the README and the shell completions all follow.
#ifndef TVCHECK_CLI_ARGUMENTS_H_
#define TVCHECK_CLI_ARGUMENTS_H_

#include <optional>
#include <span>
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
};

struct Arguments {
  Command command = Command::kWindow;
  bool json = false;
  bool notify = false;
  double intervalSeconds = kDefaultIntervalSeconds;
  // check --source: the one source to ask ("search" or "bangumi"); none:
  // the sources of the settings file.
  std::optional<std::string> source;
  // UTF-8, as given; for check a lone "-" means: read them from stdin. For
  // watch pin, the title and then the subject.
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

// The options that commands take.
enum class Option { kJson, kInterval, kSource, kNotify };

struct OptionInfo {
  Option option;
  std::string_view name;  // "--interval"; "--name=value" is taken too
  // A value that is free text: its name in the usage ("秒"); empty for a
  // flag or an option with fixed choices.
  std::string_view valueName;
  std::span<const std::string_view> choices;  // the only values it takes
  std::string_view help;  // Chinese; "\n" where --help breaks the line
};

// What a command takes after its options.
enum class Titles {
  kNone,
  kRequired,         // one title or more
  kOne,              // exactly one title
  kTitleAndSubject,  // a title, then a Bangumi subject's number or address
};

struct CommandInfo {
  Command command;
  std::string_view words;  // "check", "watch add"
  std::span<const Option> options;
  Titles titles;
  bool titlesFromStdin;  // a lone "-" reads them from standard input
  std::string_view help;
};

// -h/--help and -V/--version: given alone, instead of a command.
struct FlagInfo {
  Command command;
  std::string_view shortName;  // "-h"
  std::string_view name;       // "--help"
  std::string_view help;
};

std::span<const CommandInfo> Commands();
std::span<const OptionInfo> Options();
std::span<const FlagInfo> Flags();
const OptionInfo& InfoOf(Option option);

// The value of an option as the usage shows it: "秒", "search|bangumi", or
// empty for a flag.
std::string ValueInUsage(const OptionInfo& option);

// One line per way of calling the program, without "用法：": "tvcheck",
// "tvcheck check [--json] … [--] 剧名…", …, "tvcheck --help | --version".
std::vector<std::string> SynopsisLines();

// The short usage line printed after a usage error, and the whole --help.
std::string UsageLine();
std::string HelpText();

}  // namespace tvcheck::cli

#endif  // TVCHECK_CLI_ARGUMENTS_H_
