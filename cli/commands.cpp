// The commands.
#include "cli/commands.h"

#include <algorithm>
#include <array>

namespace tvcheck::cli {
namespace {

// The two flags, in the order the synopsis, the usage line and --help list them after the
// commands; FindCommand does not search this table, so it returns null for help and version.
constexpr FlagInfo kFlags[] = {
    {Command::kHelp, "-h", "--help", "显示本帮助并退出"},
    {Command::kVersion, "-V", "--version", "显示版本并退出"},
};

}  // namespace

std::span<const CommandInfo> Commands() {
  // Built once, on the first call, from each command's own unit; the array is static, so the span
  // returned stays valid, and its order is the order every listing follows.
  static const std::array kCommands = {
      CheckTitlesCommand(), WatchAddCommand(),   WatchRemoveCommand(),
      WatchListCommand(),   WatchRunCommand(),   WatchCalendarCommand(),
      WatchPinCommand(),    WatchUnpinCommand(), WatchSeenCommand(),
      WatchImportCommand(), TrayCommand(),       LoginCommand(),
      LogoutCommand(),
  };
  return kCommands;
}

std::span<const FlagInfo> Flags() { return kFlags; }

// A linear search of the table; a command with no entry, such as help or version, yields null.
const CommandInfo* FindCommand(Command command) {
  for (const CommandInfo& info : Commands()) {
    if (info.command == command) return &info;
  }
  return nullptr;
}

// Splits at each space: "watch add" finds a space at 5, keeps "watch" and drops 6 bytes to leave
// "add"; no space then gives min(npos, 3) = 3, so "add" is kept whole. Two spaces in a row would
// give an empty word.
std::vector<std::string_view> Words(std::string_view name) {
  std::vector<std::string_view> words;
  while (!name.empty()) {
    const std::size_t space = std::min(name.find(' '), name.size());
    words.push_back(name.substr(0, space));
    name.remove_prefix(std::min(space + 1, name.size()));
  }
  return words;
}

// Only two-word names count, in table order; a one-word name that equals first adds nothing.
std::vector<std::string_view> SubcommandsOf(std::string_view first) {
  std::vector<std::string_view> subs;
  for (const CommandInfo& info : Commands()) {
    const std::vector<std::string_view> words = Words(info.words);
    if (words.size() == 2 && words[0] == first) subs.push_back(words[1]);
  }
  return subs;
}

}  // namespace tvcheck::cli
