// The watch pin and watch unpin commands: an entry tied to the Bangumi
// subject or the TMDB series a user names, and untied again.
#include <string>

#include "cli/commands.h"
#include "cli/result_line.h"
#include "frontend/subject_pin.h"
#include "frontend/watch_list_file.h"

namespace tvcheck::cli {
namespace {

// The exit status is check's: 1 for a subject that cannot be the series, 2
// when Bangumi could not say.
int Pin(const Arguments& args, const Services& services) {
  const SourcePlan plan = MakePlan(services, {Source::kBangumi, Source::kTmdb});
  const PinOutcome outcome =
      PinTitle(WatchListFile(), args.titles[0], args.titles[1], plan);
  if (outcome.kind == PinOutcome::Kind::kPinned) {
    Print(stdout, outcome.message + "\n");
    return 0;
  }
  Print(stderr, "tvcheck: " + outcome.message + "\n");
  switch (outcome.kind) {
    case PinOutcome::Kind::kBadReference:
    case PinOutcome::Kind::kNeedsLogin:
      return kExitUsage;
    case PinOutcome::Kind::kNoSubject:
    case PinOutcome::Kind::kNotASeries:
      return kExitSomeNoCard;
    case PinOutcome::Kind::kFailed:
      return kExitFetchFailed;
    default:
      return kExitWatchList;
  }
}

int Unpin(const Arguments& args, const Services&) {
  const PinOutcome outcome = UnpinTitle(WatchListFile(), args.titles[0]);
  if (outcome.kind == PinOutcome::Kind::kWatchList) {
    Print(stderr, "tvcheck: " + outcome.message + "\n");
    return kExitWatchList;
  }
  if (outcome.kind == PinOutcome::Kind::kNotListed) {
    Print(stderr, "tvcheck: " + outcome.message + "\n");
    return kExitUsage;
  }
  Print(stdout, outcome.message + "\n");
  return 0;
}

}  // namespace

CommandInfo WatchPinCommand() {
  return {Command::kWatchPin,
          "watch pin",
          {},
          Titles::kTitleAndSubject,
          false,
          "把剧名关联到 Bangumi 条目（编号，或 https://bgm.tv/subject/编号\n"
          "这样的地址）或 TMDB 剧集（tmdb:编号，或\n"
          "https://www.themoviedb.org/tv/编号），以后只问这个条目；\n"
          "剧名不在列表中时先加入",
          &Pin};
}

CommandInfo WatchUnpinCommand() {
  return {Command::kWatchUnpin,
          "watch unpin",
          {},
          Titles::kOne,
          false,
          "取消剧名与 Bangumi 条目或 TMDB 剧集的关联",
          &Unpin};
}

}  // namespace tvcheck::cli
