// The watch add and watch remove commands: titles into or out of the list.
#include <string>
#include <variant>
#include <vector>

#include "cli/commands.h"
#include "cli/result_line.h"
#include "cli/title_input.h"
#include "cli/watch_file_said.h"
#include "frontend/watch_entry_text.h"
#include "frontend/watch_list_file.h"

namespace tvcheck::cli {
namespace {

int Edit(const Arguments& args, bool add) {
  // Read whole before the lock is taken: standard input may be slow, and a
  // refused input must change nothing.
  auto read = ReadTitles(args);
  if (const auto* refused = std::get_if<TitleInputError>(&read)) {
    Print(stderr, "tvcheck: " + refused->message + "\n");
    return kExitUsage;
  }
  const std::vector<std::string>& titles =
      std::get<std::vector<std::string>>(read);
  std::vector<std::string> lines;
  const auto error = WatchListFile().Update([&](WatchList& list) {
    lines.clear();
    bool changed = false;
    for (const std::string& title : titles) {
      const bool done = add ? list.Add(title) : list.Remove(title);
      changed |= done;
      lines.push_back(EditSaid(add, done, title) + "\n");
    }
    return changed;
  });
  if (error) return WatchListFailed(*error);
  for (const std::string& line : lines) Print(stdout, line);
  return 0;
}

int Add(const Arguments& args, const Services&) { return Edit(args, true); }
int Remove(const Arguments& args, const Services&) { return Edit(args, false); }

}  // namespace

CommandInfo WatchAddCommand() {
  return {Command::kWatchAdd,
          "watch add",
          {},
          Titles::kRequired,
          true,
          "把剧名加入追剧列表；唯一的剧名为“-”时，从标准输入逐行读取，\n"
          "跳过空行",
          &Add};
}

CommandInfo WatchRemoveCommand() {
  return {Command::kWatchRemove, "watch remove", {}, Titles::kRequired, false,
          "把剧名移出追剧列表",  &Remove};
}

}  // namespace tvcheck::cli
