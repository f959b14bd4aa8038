// One run over the watch list: every entry checked in turn, the results
// merged into the file as it is at that moment, so that what another
// process changed meanwhile survives.
#ifndef TVCHECK_FRONTEND_WATCH_RUN_H_
#define TVCHECK_FRONTEND_WATCH_RUN_H_

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "check/title_result.h"
#include "frontend/bangumi_sync.h"
#include "frontend/sequel_watch.h"
#include "frontend/title_check.h"
#include "frontend/watch_list.h"
#include "frontend/watch_list_file.h"
#include "frontend/watch_record.h"

namespace tvcheck {

// What a run found for one entry.
struct WatchRunItem {
  TitleResult result;
  std::string change;             // as DescribeChange gives it; "" for none
  bool news = false;              // as IsNews says: worth a notification
  std::optional<long long> seen;  // the entry's, when the user said
  // Episodes out that wait for the user after the result was recorded, when
  // that is known.
  std::optional<long long> unseen;
  // False when the entry's pin changed while its check ran: the result
  // belongs to a pin the user has let go, and the entry is left as it is.
  bool recorded = true;
  // The stored labels before this run; nothing for an entry never checked.
  std::optional<std::string> previousStatus;
  std::optional<std::string> previousEpisode;
  // The sequel of the entry's subject, while no notification has told of it.
  std::optional<SubjectInfo> untoldSequel;
};

struct WatchRunHooks {
  // Checks one title, with the Bangumi subject it is pinned to (the network
  // part; no lock is held meanwhile).
  std::function<TitleResult(const std::string& title,
                            std::optional<long long> subjectId)>
      check;
  // After each check, with the entry as the run read it at its start: asks
  // what else the entry wants to know (the network part; no lock is held)
  // and gives what to record into it with the result, if that is recorded.
  std::function<EntryFollowUp(const WatchEntry& entry,
                              const TitleResult& result)>
      followUp;
  // Checks one title pinned to a TMDB series, for entries that are; check
  // (without a pin) when not set.
  std::function<TitleResult(const std::string& title, long long tmdbId)>
      checkSeries;
  // The polite pause between two requests; none for no pause.
  std::function<void()> pause;
  // Before each check: index counts from 1.
  std::function<void(std::size_t index, std::size_t count,
                     const std::string& title)>
      progress;
  // After each result was saved, in order.
  std::function<void(const WatchRunItem& item)> done;
  // Once, when another run holds the list (watch_run_lock.h): this one
  // waits for it to end.
  std::function<void()> waiting;
  // Asked while waiting and before each check: true ends the run, with what
  // it has found saved.
  std::function<bool()> stopped;
  // Once in a run over the whole list, with the lock held and before the
  // list is read: what else wants doing first, told to said. An error of
  // the file ends the run.
  std::function<std::optional<WatchListError>(const WatchListFile& file,
                                              const SaidHook& said)>
      beforeChecks;
  // What was done besides the checks (SaidHook).
  SaidHook said;
};

// Hooks whose check asks checker (the pin passed on), which follow a
// finished Bangumi answer with its relations (SequelFollowUp) when the
// checker asks Bangumi, which, when it does so for a logged-in user, bring
// the list and the user's collection in step before a run over the whole
// list (SyncBeforeRun), and which pause seconds between two requests; with
// 0, or when the next check asks nothing, there is no pause.
WatchRunHooks CheckingHooks(TitleChecker& checker, double seconds);

// Checks the entries the list held at the start, in order, holding the run
// lock from before it reads the list until its end. Results are
// saved before each pause, so that a run stopped during one loses nothing;
// without pauses they are saved together every couple of seconds and at the
// end, since each save replaces the whole file. Stops at the first error of
// the file (unreadable, or locked by another process for too long); results
// saved before it stay saved.
std::optional<WatchListError> RunWatchList(const WatchListFile& file,
                                           const WatchRunHooks& hooks);
// The same run over only the entries with one of these titles, in the
// list's order; a title the list no longer holds is passed over.
std::optional<WatchListError> RunWatchTitles(
    const WatchListFile& file, const std::vector<std::string>& titles,
    const WatchRunHooks& hooks);

}  // namespace tvcheck

#endif  // TVCHECK_FRONTEND_WATCH_RUN_H_
