// The watch seen command: where the user is in a series.
#include "cli/commands.h"
#include "cli/result_line.h"
#include "frontend/bangumi_sync.h"
#include "frontend/check_plan.h"
#include "frontend/watch_list_file.h"
#include "frontend/watch_progress.h"
#include "text/inert_text.h"

namespace tvcheck::cli {
namespace {

int Run(const Arguments& args, const Services& services) {
  std::optional<long long> episode;
  if (args.titles.size() > 1) {
    episode = ParseSeenEpisode(args.titles[1]);
    if (!episode) {
      Print(stderr,
            "tvcheck: 集数应为不小于 0 的整数（如 12 或 第12集），而不是“" +
                InertText(args.titles[1]) + "”\n");
      return kExitUsage;
    }
  }
  // Logged in, the episode goes to the user's Bangumi collection too; it is
  // recorded here first, so that a failure there loses nothing.
  const bangumi::Settings bangumi = BangumiSettings(services);
  const WatchListFile file;
  const SeenOutcome outcome = RecordSeen(file, args.titles[0], episode,
                                         /*syncing=*/!bangumi.token.empty());
  switch (outcome.kind) {
    case SeenOutcome::Kind::kRecorded: {
      const SyncOutcome synced =
          SyncSeen(file, args.titles[0], outcome, bangumi);
      Print(stdout, outcome.message + synced.said + "\n");
      return synced.kind == SyncOutcome::Kind::kFailed ? kExitFetchFailed : 0;
    }
    case SeenOutcome::Kind::kUsage:
      Print(stderr, "tvcheck: " + outcome.message + "\n");
      return kExitUsage;
    case SeenOutcome::Kind::kWatchList:
      break;
  }
  Print(stderr, "tvcheck: " + outcome.message + "\n");
  return kExitWatchList;
}

}  // namespace

CommandInfo WatchSeenCommand() {
  return {Command::kWatchSeen,
          "watch seen",
          {},
          Titles::kTitleAndEpisode,
          false,
          "记下看到了第几集（不给出集数时为已出的最新一集）；\n"
          "watch list 由此列出还有几集没看；登录 Bangumi 后同步到你的收藏",
          &Run};
}

}  // namespace tvcheck::cli
