// The user's progress and their Bangumi collection kept in step while they
// are logged in: a watch seen written back, what could not be written sent
// again before the next run, and what Bangumi holds raising the list's.
#ifndef TVCHECK_FRONTEND_BANGUMI_SYNC_H_
#define TVCHECK_FRONTEND_BANGUMI_SYNC_H_

#include <functional>
#include <optional>
#include <string>

#include "bangumi/look_up.h"
#include "frontend/watch_list.h"
#include "frontend/watch_list_file.h"
#include "frontend/watch_progress.h"

namespace tvcheck {

// Tells what was done besides the main work, one line at a time; failed
// when it is about something that could not be done.
using SaidHook = std::function<void(const std::string& line, bool failed)>;

struct SyncOutcome {
  enum class Kind {
    kNotAsked,  // not logged in, not pinned to Bangumi, or nothing to send
    kLowered,   // lowered by hand: Bangumi's record is left as it is
    kSynced,    // Bangumi holds it now
    kFailed,    // Bangumi could not be told: it stays pending
  };
  Kind kind = Kind::kNotAsked;
  // What follows the recorded line: "；已同步到 Bangumi", "；Bangumi 上的
  // 记录未改动", "；Bangumi 未同步：返回错误（HTTP 503）", or "".
  std::string said;
};

// After RecordSeen with syncing: writes the recorded episode to Bangumi
// (settings.token is the user's), then takes it out of the entry's pending
// write if nothing newer took its place meanwhile.
SyncOutcome SyncSeen(const WatchListFile& file, const std::string& title,
                     const SeenOutcome& recorded,
                     const bangumi::Settings& settings);

// Before a run of a logged-in user: first every pending write is sent, in
// list order ("已同步到 Bangumi：海贼王 看到第12集", or "Bangumi 未同步：海贼王
// 看到第12集（返回错误（HTTP 503））", which stays pending); then the user's
// 在看 collection, private entries included, raises the seen of every entry
// pinned to one of its subjects to what Bangumi holds (as an episode
// number), never lowering it ("按 Bangumi 的记录：海贼王 看到第14集"). Only
// the file's own errors end it.
std::optional<WatchListError> SyncBeforeRun(const WatchListFile& file,
                                            const bangumi::Settings& settings,
                                            const SaidHook& said);

// "synced" of an entry: false while a write is pending, true for an entry
// pinned to Bangumi with nothing pending while logged in, nothing else.
std::optional<bool> Synced(const WatchEntry& entry, bool loggedIn);

}  // namespace tvcheck

#endif  // TVCHECK_FRONTEND_BANGUMI_SYNC_H_
