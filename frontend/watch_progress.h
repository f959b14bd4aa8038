// Where the user is in a series: the episode they have watched up to, the
// latest one out, and how many wait for them.
#ifndef TVCHECK_FRONTEND_WATCH_PROGRESS_H_
#define TVCHECK_FRONTEND_WATCH_PROGRESS_H_

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "frontend/watch_list.h"
#include "frontend/watch_list_file.h"

namespace tvcheck {

// An episode's number as a whole number (12.5 counts as 12).
std::optional<long long> WholeEpisode(std::optional<double> number);

// The number of the latest episode out of the entry's answer, as a whole
// number; nothing for 未开播, an unknown title, no answer, or an answer whose
// latest number is not known (a 全N集 label stored without it).
std::optional<long long> LatestEpisode(const WatchEntry& entry);

// Episodes out that the user has not watched: 0 when they are up to date,
// nothing when either number is unknown.
std::optional<long long> Unseen(std::optional<long long> latest,
                                std::optional<long long> seen);
std::optional<long long> Unseen(const WatchEntry& entry);

// "未看 N 集", "已看完", or "" when it is not known.
std::string UnseenText(std::optional<long long> unseen);

// An episode as a user gives it: "12" or "第12集", a whole number of at
// least 0; nothing for any other text.
std::optional<long long> ParseSeenEpisode(std::string_view text);

struct SeenOutcome {
  enum class Kind { kRecorded, kUsage, kWatchList };
  Kind kind = Kind::kRecorded;
  std::string message;  // what was recorded, or what was wrong, in Chinese
  // kRecorded: the entry's Bangumi pin, the episode recorded, whether it is
  // below what was recorded before, and whether it waits to be written to
  // Bangumi (pending).
  std::optional<long long> subjectId{};
  long long seen = 0;
  bool lowered = false;
  bool pending = false;
};

// Records that the user has watched title up to episode (any whole number,
// a lower one too), or, without one, up to the latest episode of its stored
// result, never lower than seen already was. A title not in the list, or no
// latest episode to take, is a usage error and nothing is written.
// With syncing (the user is logged in to Bangumi), an entry pinned to a
// Bangumi subject remembers the episode as waiting to be written there
// (syncPending) in the same write, so that a program killed before Bangumi
// was told loses nothing; an episode lowered by hand changes this machine
// alone, and takes back what was waiting.
SeenOutcome RecordSeen(const WatchListFile& file, const std::string& title,
                       std::optional<long long> episode, bool syncing = false);

}  // namespace tvcheck

#endif  // TVCHECK_FRONTEND_WATCH_PROGRESS_H_
