// The watch seen command: where the user is in a series.
#include "cli/commands.h"
#include "cli/result_line.h"
#include "frontend/watch_list_file.h"
#include "frontend/watch_progress.h"

namespace tvcheck::cli {
namespace {

int Run(const Arguments& args, const Services&) {
  std::optional<long long> episode;
  if (args.titles.size() > 1) {
    episode = ParseSeenEpisode(args.titles[1]);
    if (!episode) {
      Print(stderr,
            "tvcheck: 集数应为不小于 0 的整数（如 12 或 第12集），而不是“" +
                args.titles[1] + "”\n");
      return kExitUsage;
    }
  }
  const SeenOutcome outcome =
      RecordSeen(WatchListFile(), args.titles[0], episode);
  switch (outcome.kind) {
    case SeenOutcome::Kind::kRecorded:
      Print(stdout, outcome.message + "\n");
      return 0;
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
          "watch list 由此列出还有几集没看",
          &Run};
}

}  // namespace tvcheck::cli
