// The watch import command: the series a Bangumi user is watching, added to
// the watch list in one go.
#include "cli/commands.h"
#include "cli/result_line.h"
#include "frontend/check_plan.h"
#include "frontend/collection_import.h"
#include "frontend/watch_list_file.h"

namespace tvcheck::cli {
namespace {

// Nothing is checked: the entries get their results from the next run.
int Import(const Arguments& args, const Services& services) {
  const bangumi::Settings settings = BangumiSettings(services);
  if (args.bangumiUser->empty() && settings.token.empty()) {
    Print(stderr,
          "tvcheck: watch import --bangumi 需要 Bangumi 用户名，"
          "或先运行 tvcheck login bangumi 导入你自己的在看\n");
    return kExitUsage;
  }
  const ImportOutcome outcome =
      ImportWatching(WatchListFile(), *args.bangumiUser, settings);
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
          "关联到各自的条目（结果在下次 watch run 时得到）；\n"
          "登录后不给出用户名时导入你自己的，含私有收藏",
          &Import};
}

}  // namespace tvcheck::cli
