#include "cli/arguments.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

namespace tvcheck::cli {
namespace {

// Which options a command takes.
struct Accepts {
  bool json = false;
  bool notify = false;
  bool interval = false;
  bool titles = false;  // takes titles; else no arguments after the options
  bool needsTitles = false;
};

Accepts AcceptsOf(Command command) {
  switch (command) {
    case Command::kCheck:
      return {
          .json = true, .interval = true, .titles = true, .needsTitles = true};
    case Command::kWatchAdd:
    case Command::kWatchRemove:
      return {.titles = true, .needsTitles = true};
    case Command::kWatchList:
      return {.json = true};
    case Command::kWatchRun:
      return {.json = true, .notify = true, .interval = true};
    default:
      return {};
  }
}

std::optional<double> ParseSeconds(std::string_view text) {
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end ||
      !std::isfinite(value) || value < 0 || value > 86400) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

std::variant<Arguments, UsageError> ParseArguments(
    const std::vector<std::string>& args) {
  Arguments parsed;
  if (args.size() <= 1) return parsed;

  std::size_t next = 1;
  const std::string_view first = args[next++];
  if (first == "--help" || first == "-h") {
    parsed.command = Command::kHelp;
  } else if (first == "--version" || first == "-V") {
    parsed.command = Command::kVersion;
  } else if (first == "check") {
    parsed.command = Command::kCheck;
  } else if (first == "watch") {
    if (next >= args.size()) {
      return UsageError{"watch needs one of: add, remove, list, run"};
    }
    const std::string_view sub = args[next++];
    if (sub == "add") {
      parsed.command = Command::kWatchAdd;
    } else if (sub == "remove") {
      parsed.command = Command::kWatchRemove;
    } else if (sub == "list") {
      parsed.command = Command::kWatchList;
    } else if (sub == "run") {
      parsed.command = Command::kWatchRun;
    } else {
      return UsageError{"unknown watch command '" + std::string(sub) + "'"};
    }
  } else {
    return UsageError{"unknown command '" + std::string(first) + "'"};
  }
  const Accepts accepts = AcceptsOf(parsed.command);

  bool optionsEnded = false;
  for (; next < args.size(); ++next) {
    const std::string& arg = args[next];
    if (optionsEnded || arg == "-" || !arg.starts_with("-")) {
      if (!accepts.titles) {
        return UsageError{"unexpected argument '" + arg + "'"};
      }
      parsed.titles.push_back(arg);
      optionsEnded = true;  // options come before the titles
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      parsed.command = Command::kHelp;
      return parsed;
    }
    if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--json" && accepts.json) {
      parsed.json = true;
    } else if (arg == "--notify" && accepts.notify) {
      parsed.notify = true;
    } else if ((arg == "--interval" || arg.starts_with("--interval=")) &&
               accepts.interval) {
      std::string value;
      if (arg == "--interval") {
        if (next + 1 >= args.size()) {
          return UsageError{"--interval needs a number of seconds"};
        }
        value = args[++next];
      } else {
        value = arg.substr(std::string_view("--interval=").size());
      }
      const std::optional<double> seconds = ParseSeconds(value);
      if (!seconds) {
        return UsageError{
            "--interval needs a number of seconds from 0 to "
            "86400, not '" +
            value + "'"};
      }
      parsed.intervalSeconds = *seconds;
    } else {
      return UsageError{"unknown option '" + arg + "'"};
    }
  }

  if (accepts.needsTitles && parsed.titles.empty()) {
    return UsageError{"no title given"};
  }
  if (parsed.command == Command::kCheck && parsed.titles.size() == 1 &&
      parsed.titles[0] == "-") {
    parsed.titles.clear();
    parsed.titlesFromStdin = true;
  }
  return parsed;
}

std::string UsageLine() {
  return "Usage: tvcheck [check [--json] [--interval SECONDS] TITLE... | "
         "watch add|remove|list|run ... | --help | --version]";
}

std::string HelpText() {
  return R"(Usage: tvcheck
       tvcheck check [--json] [--interval SECONDS] [--] TITLE...
       tvcheck check [--json] [--interval SECONDS] -
       tvcheck watch add TITLE...
       tvcheck watch remove TITLE...
       tvcheck watch list [--json]
       tvcheck watch run [--notify] [--json] [--interval SECONDS]

Tells whether a TV series or anime has finished airing, and if not, up to
which episode it is out, from the series card of a web search results page.

Without arguments, opens the window "电视/动漫检测更新".

Commands:
  check TITLE...     check each title in turn and print one line per title:
                     "TITLE<TAB>RESULT", the result as the window shows it
                     (更新至：第12集, 已完结：全25集, or the message).
                     With "-" as the only title, titles are read from
                     standard input, one per line; empty lines are skipped.
  watch add TITLE... add titles to the watch list
  watch remove TITLE...
                     remove titles from the watch list
  watch list         print the watch list with the last known results
  watch run          check every title of the watch list, print what
                     changed since the last run and save the new results

Options:
  --json             print one JSON object per line instead
  --interval SECONDS pause between two requests (default 1; 0 allowed)
  --notify           (watch run) show a desktop notification for each
                     entry whose result changed
  -h, --help         print this help and exit
  -V, --version      print the version and exit

The watch list is the file $XDG_DATA_HOME/tvcheck/watchlist.json
(~/.local/share/tvcheck/watchlist.json by default).

Exit status:
  0   every title gave a result (a card)
  1   some title had no card, and no fetch failed
  2   some fetch failed or the search service answered with an error
  3   the watch list could not be read, written or locked
  64  the command line is wrong

Diagnostics: QT_LOGGING_RULES="tvcheck.*.debug=true" tvcheck ...
)";
}

}  // namespace tvcheck::cli
