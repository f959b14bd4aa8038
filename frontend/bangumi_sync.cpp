// The user's progress and their Bangumi collection kept in step.
#include "frontend/bangumi_sync.h"

#include <map>
#include <set>
#include <variant>
#include <vector>

#include "bangumi/progress_write.h"
#include "bangumi/user_collection.h"
#include "check/source_check.h"
#include "text/inert_text.h"

namespace tvcheck {
namespace {

// The cause of a failure in a few words ("返回错误（HTTP 503）").
std::string Cause(const bangumi::LookUp& asked,
                  const bangumi::Settings& settings) {
  // Only the short cause is kept from the failure that BangumiFailure builds against the
  // configured base. The callers set it in brackets or after a colon.
  return BangumiFailure(asked, settings.base).cause;
}

// The title goes through InertText before joining the line. A title of 海贼王 with seen 12 gives "海贼王
// 看到第12集".
std::string WatchedUpTo(const std::string& title, long long seen) {
  return InertText(title) + " 看到第" + std::to_string(seen) + "集";
}

// Takes the episode out of the entry's pending write, unless another took
// its place meanwhile.
std::optional<WatchListError> Written(const WatchListFile& file,
                                      const std::string& title,
                                      long long seen) {
  // The callback returns false, so nothing changed, when the entry is gone or when its pending
  // episode differs from the one sent. For example, if 13 was recorded while 12 was being sent, 13
  // stays pending for the next flush.
  return file.Update([&](WatchList& list) {
    WatchEntry* entry = list.Find(title);
    if (entry == nullptr || entry->syncPending != seen) return false;
    entry->syncPending.reset();
    return true;
  });
}

// Sends each pending write of the list, in order.
std::optional<WatchListError> FlushPending(const WatchList& list,
                                           const WatchListFile& file,
                                           const bangumi::Settings& settings,
                                           const SaidHook& said) {
  // Works from the list as read before the run. An entry is sent only when it holds both a pending
  // episode and a subject id.
  for (const WatchEntry& entry : list.entries) {
    if (!entry.syncPending || !entry.subjectId) continue;
    const long long seen = *entry.syncPending;
    const bangumi::ProgressWrite write =
        bangumi::WriteProgress(*entry.subjectId, seen, settings);
    // A failed write is reported as failed and stays pending. The loop goes on, so one subject
    // Bangumi refuses does not hold back the rest.
    if (write.asked.kind != bangumi::LookUp::Kind::kFound) {
      said("Bangumi 未同步：" + WatchedUpTo(entry.title, seen) + "（" +
               Cause(write.asked, settings) + "）",
           true);
      continue;
    }
    // Only a file error stops the flush, and the remaining entries are then not sent. A failure at
    // Bangumi never stops it.
    if (auto error = Written(file, entry.title, seen)) return error;
    said("已同步到 Bangumi：" + WatchedUpTo(entry.title, seen), false);
  }
  return std::nullopt;
}

// Raises the seen of entries pinned to the user's 在看 subjects.
std::optional<WatchListError> Pull(const WatchList& list,
                                   const WatchListFile& file,
                                   const bangumi::Settings& settings,
                                   const SaidHook& said) {
  // Gathers the subject ids pinned anywhere in the list. With none, Bangumi is not asked at all.
  std::set<long long> pinned;
  for (const WatchEntry& entry : list.entries) {
    if (entry.subjectId) pinned.insert(*entry.subjectId);
  }
  if (pinned.empty()) return std::nullopt;
  // The filter passed in accepts only ids found in pinned.
  const bangumi::UserCollection collection = bangumi::ReadMyWatchingCollection(
      settings, [&pinned](long long id) { return pinned.count(id) > 0; });
  // A failed read is reported but not returned as an error, so the run goes on with the list
  // unchanged.
  if (collection.asked.kind != bangumi::LookUp::Kind::kFound) {
    said("未能读取 Bangumi 上的在看：" + Cause(collection.asked, settings),
         true);
    return std::nullopt;
  }
  std::map<long long, long long> held;
  // Records a whole episode number for each pinned subject, but only when at least one episode is
  // counted as seen and WholeEpisode yields a value. A subject with episodesSeen 0 is skipped even
  // if episodeReached is set.
  for (const bangumi::CollectedSubject& collected : collection.subjects) {
    const std::optional<long long> seen =
        WholeEpisode(collected.episodeReached);
    if (collected.episodesSeen > 0 && seen &&
        pinned.count(collected.subject.id)) {
      held[collected.subject.id] = *seen;
    }
  }
  std::vector<std::string> raised;
  // Edits the list as it stands in the file now, not the earlier read. raised is cleared first so
  // it holds only what the last run of the callback changed.
  const auto error = file.Update([&](WatchList& now) {
    raised.clear();
    for (WatchEntry& entry : now.entries) {
      if (!entry.subjectId || !held.count(*entry.subjectId)) continue;
      const long long seen = held[*entry.subjectId];
      // Never lowers. A missing seen counts as -1, so a held 0 still sets it to 0, while an entry
      // at 14 stays at 14 when Bangumi holds 12.
      if (entry.seen.value_or(-1) >= seen) continue;
      entry.seen = seen;
      raised.push_back(WatchedUpTo(entry.title, seen));
    }
    return !raised.empty();
  });
  if (error) return error;
  // Lines are reported only once the update returned no error.
  for (const std::string& line : raised) {
    said("按 Bangumi 的记录：" + line, false);
  }
  return std::nullopt;
}

}  // namespace

SyncOutcome SyncSeen(const WatchListFile& file, const std::string& title,
                     const SeenOutcome& recorded,
                     const bangumi::Settings& settings) {
  // Nothing is sent without a token or a pinned subject. A hand-lowered seen is never sent, and
  // nothing pending means there is nothing to write.
  if (settings.token.empty() || !recorded.subjectId) return {};
  if (recorded.lowered) {
    return {SyncOutcome::Kind::kLowered, "；Bangumi 上的记录未改动"};
  }
  if (!recorded.pending) return {};
  const bangumi::ProgressWrite write =
      bangumi::WriteProgress(*recorded.subjectId, recorded.seen, settings);
  if (write.asked.kind != bangumi::LookUp::Kind::kFound) {
    return {SyncOutcome::Kind::kFailed,
            "；Bangumi 未同步：" + Cause(write.asked, settings)};
  }
  // Told; a file that cannot be written now keeps it pending, which only
  // sends it once more.
  Written(file, title, recorded.seen);
  // write.collected selects the message that says the subject was also collected as 在看.
  return {SyncOutcome::Kind::kSynced, write.collected
                                          ? "；已同步到 Bangumi（已收藏为在看）"
                                          : "；已同步到 Bangumi"};
}

std::optional<WatchListError> SyncBeforeRun(const WatchListFile& file,
                                            const bangumi::Settings& settings,
                                            const SaidHook& said) {
  // Without a token neither step runs, and the file is not even read.
  if (settings.token.empty()) return std::nullopt;
  auto read = file.Read();
  if (auto* error = std::get_if<WatchListError>(&read)) return *error;
  const WatchList& list = std::get<WatchList>(read);
  // Pending writes go out before the collection is read, so Bangumi's record already includes them
  // when Pull compares.
  if (auto error = FlushPending(list, file, settings, said)) return error;
  return Pull(list, file, settings, said);
}

// A pending write gives false even when logged out. Otherwise there is an answer only when logged
// in and pinned.
std::optional<bool> Synced(const WatchEntry& entry, bool loggedIn) {
  if (entry.syncPending) return false;
  if (!loggedIn || !entry.subjectId) return std::nullopt;
  return true;
}

}  // namespace tvcheck
