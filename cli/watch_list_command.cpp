// The watch list command: every entry with its stored result.
#include <variant>

#include "cli/commands.h"
#include "cli/result_line.h"
#include "cli/watch_file_said.h"
#include "cli/watch_listing.h"
#include "frontend/key_store.h"
#include "frontend/watch_list_file.h"
#include "frontend/watch_progress.h"

namespace tvcheck::cli {
namespace {

constexpr Option kOptions[] = {Option::kJson, Option::kUnseen};

int Run(const Arguments& args, const Services&) {
  auto read = WatchListFile().Read();
  if (auto* error = std::get_if<WatchListError>(&read)) {
    return WatchListFailed(*error);
  }
  const WatchList& list = std::get<WatchList>(read);
  if (list.entries.empty()) SayTheListIsEmpty();
  // Asked only for --json, since only it says whether Bangumi is in step.
  const bool loggedIn =
      args.json && LookUpKey("bangumi").place != KeyPlace::kNone;
  for (const WatchEntry& entry : list.entries) {
    if (args.unseen && Unseen(entry).value_or(0) == 0) continue;
    Print(stdout, args.json ? WatchEntryJsonLine(entry, loggedIn)
                            : WatchEntryLine(entry));
    if (!StdoutWritable()) break;
  }
  return 0;
}

}  // namespace

CommandInfo WatchListCommand() {
  return {Command::kWatchList,
          "watch list",
          kOptions,
          Titles::kNone,
          false,
          "列出追剧列表及上次检测的结果",
          &Run};
}

}  // namespace tvcheck::cli
