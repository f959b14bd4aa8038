// The commands: each is described, with its options and its run function,
// in a unit of its own (check_titles, watch_edit, watch_list_command, …);
// this is the one table that lists them, in the order --help shows them.
#ifndef TVCHECK_CLI_COMMANDS_H_
#define TVCHECK_CLI_COMMANDS_H_

#include <span>
#include <string_view>
#include <vector>

#include "cli/arguments.h"
#include "cli/options.h"
#include "frontend/check_plan.h"

namespace tvcheck::cli {

// What a command takes after its options.
enum class Titles {
  kNone,
  kRequired,         // one title or more
  kOne,              // exactly one title
  kTitleAndSubject,  // a title, then a Bangumi subject's number or address
  kTitleAndEpisode,  // a title, then an episode number if wanted
  kService,          // the name of a service that keeps a key
  kServiceIfAny,     // that, or nothing
};

struct CommandInfo {
  Command command;
  std::string_view words;  // "check", "watch add"
  std::span<const Option> options;
  Titles titles;
  bool titlesFromStdin;  // a lone "-" reads them from standard input
  std::string_view help;
  // Runs the command once its arguments are parsed; returns the exit
  // status. Given the services the program was built to ask. Null for a
  // command the window program runs (WantsCommandLine is false for it).
  int (*run)(const Arguments& args, const Services& services);
};

// -h/--help and -V/--version: given alone, instead of a command.
struct FlagInfo {
  Command command;
  std::string_view shortName;  // "-h"
  std::string_view name;       // "--help"
  std::string_view help;
};

std::span<const CommandInfo> Commands();
std::span<const FlagInfo> Flags();
// The command's entry in the table, or null (help, version, window).
const CommandInfo* FindCommand(Command command);

// The words of a command name: "watch add" -> {"watch", "add"}.
std::vector<std::string_view> Words(std::string_view name);
// The commands whose first word is `first`, by their second word.
std::vector<std::string_view> SubcommandsOf(std::string_view first);

// Each command's entry, from its own unit.
CommandInfo CheckTitlesCommand();
CommandInfo WatchAddCommand();
CommandInfo WatchRemoveCommand();
CommandInfo WatchListCommand();
CommandInfo WatchRunCommand();
CommandInfo WatchCalendarCommand();
CommandInfo WatchPinCommand();
CommandInfo WatchUnpinCommand();
CommandInfo WatchSeenCommand();
CommandInfo WatchImportCommand();
CommandInfo TrayCommand();
CommandInfo LoginCommand();
CommandInfo LogoutCommand();

}  // namespace tvcheck::cli

#endif  // TVCHECK_CLI_COMMANDS_H_
