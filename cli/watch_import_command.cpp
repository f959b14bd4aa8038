// The watch import command: the series a Bangumi user is watching, added to
// the watch list in one go.
#include "cli/commands.h"
#include "cli/result_line.h"
#include "frontend/collection_import.h"
#include "frontend/watch_list_file.h"

namespace tvcheck::cli {
namespace {

// Nothing is checked: the entries get their results from the next run.
int Import(const Arguments& args, const Services& services) {
  const SourcePlan plan = MakePlan(services, {Source::kBangumi});
  const ImportOutcome outcome =
      ImportWatching(WatchListFile(), *args.bangumiUser, plan.bangumi);
  if (outcome.kind == ImportOutcome::Kind::kImported) {
    Print(stdout, outcome.message);
    return 0;
  }
  Print(stderr, "tvcheck: " + outcome.message + "\n");
  return outcome.kind == ImportOutcome::Kind::kWatchList ? kExitWatchList
                                                         : kExitFetchFailed;
}

constexpr Option kImportOptions[] = {Option::kBangumi};

}  // namespace

CommandInfo WatchImportCommand() {
  return {Command::kWatchImport,
          "watch import",
          kImportOptions,
          Titles::kNone,
          false,
          "把 Bangumi 用户公开的“在看”动画和三次元加入追剧列表，\n"
          "关联到各自的条目（结果在下次 watch run 时得到）",
          &Import};
}

}  // namespace tvcheck::cli
