// One run over the watch list.
#include "frontend/watch_run.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "frontend/check_log.h"
#include "frontend/watch_list_file.h"
#include "frontend/watch_progress.h"
#include "frontend/watch_record.h"
#include "frontend/watch_run_lock.h"

namespace tvcheck {
namespace {

// Without pauses, results wait at most this long to be saved.
constexpr auto kSaveEvery = std::chrono::seconds(2);

// One check's result held until the next save, together with the pins that the check asked under,
// so that Save can tell whether the user re-pinned the entry while the check ran.
struct Checked {
  WatchRunItem item;
  QDateTime at;
  std::optional<long long> pin;     // the subject asked, when pinned
  std::optional<long long> series;  // the TMDB series asked, when pinned
  // Given by hooks.followUp after the check; it is applied to the stored entry only when the
  // result is recorded.
  EntryFollowUp followUp;
};

// Merges the results into the file as it is now, then reports them.
std::optional<WatchListError> Save(const WatchListFile& file,
                                   std::vector<Checked>& pending,
                                   const WatchRunHooks& hooks) {
  // With nothing to merge, the file is neither read nor written.
  if (pending.empty()) return std::nullopt;
  const std::optional<WatchListError> error =
      file.Update([&pending](WatchList& list) {
        // Only answers count, so the callback's return says whether any result in the batch gave
        // an answer.
        bool anyRecorded = false;
        for (Checked& checked : pending) {
          WatchRunItem& item = checked.item;
          WatchEntry* stored = list.Find(item.result.title);
          // A title removed from the list since the run read it is passed over.
          if (stored == nullptr) continue;
          if (!PinUnchanged(*stored, checked.pin, checked.series)) {
            item.recorded = false;
            continue;
          }
          // News and the previous labels are read before RecordResult, because RecordResult
          // overwrites the entry's outcome, status and episode.
          item.news = IsNews(*stored, item.result);
          if (stored->outcome.has_value()) {
            item.previousStatus = stored->status;
            item.previousEpisode = stored->episode;
          }
          item.change =
              RecordResult(list, item.result, checked.at, checked.pin);
          // This runs after RecordResult, so the follow-up sees the entry with this result already
          // recorded.
          if (checked.followUp) checked.followUp(*stored);
          item.seen = stored->seen;
          item.unseen = Unseen(*stored);
          if (const SequelRecord* record = SequelRecordOf(*stored);
              record != nullptr && record->sequel && !record->notified) {
            item.untoldSequel = record->sequel;
          }
          anyRecorded |= GotAnswer(item.result.kind);
        }
        return anyRecorded;
      });
  // The front end reports an error itself.
  if (error) return error;
  // The batch is reported and cleared only after a successful update. On an error, pending keeps
  // its items and the run ends without reporting them.
  qCDebug(lcWatch).noquote()
      << "saved" << pending.size() << "results to" << file.Path();
  if (hooks.done) {
    for (const Checked& checked : pending) hooks.done(checked.item);
  }
  pending.clear();
  return std::nullopt;
}

// A run over the entries that wanted picks out of the list as it is at the
// start.
std::optional<WatchListError> RunOver(
    const WatchListFile& file, const WatchRunHooks& hooks,
    const std::function<bool(const WatchEntry&)>& wanted, bool wholeList) {
  // The lock is released when RunOver returns. A false Acquire means the run was stopped while
  // waiting, which is not an error.
  WatchRunLock runLock(file.Path());
  if (!runLock.Acquire(hooks.waiting, hooks.stopped)) return std::nullopt;
  // Work before the checks runs with the lock held and before the read, so the entries read
  // already reflect it.
  if (wholeList && hooks.beforeChecks) {
    // A no-op stands in for a missing said hook, so beforeChecks can always call it.
    const SaidHook said =
        hooks.said ? hooks.said : [](const std::string&, bool) {};
    if (auto error = hooks.beforeChecks(file, said)) return error;
  }
  auto read = file.Read();
  if (auto* error = std::get_if<WatchListError>(&read)) return *error;
  // These entries are copies taken at the start. Saves merge into the file as it is then, not into
  // these copies.
  std::vector<WatchEntry> entries;
  for (WatchEntry& entry : std::get<WatchList>(read).entries) {
    if (wanted(entry)) entries.push_back(std::move(entry));
  }

  std::vector<Checked> pending;
  auto lastSave = std::chrono::steady_clock::now();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (hooks.stopped && hooks.stopped()) break;
    const WatchEntry& entry = entries[i];
    // The pause comes before every check except the first.
    if (i > 0 && hooks.pause) hooks.pause();
    if (hooks.progress) hooks.progress(i + 1, entries.size(), entry.title);
    Checked checked;
    // An entry pinned to a TMDB series uses checkSeries when that hook is set. Otherwise check is
    // called with the Bangumi pin, which may be nothing.
    checked.item.result = entry.tmdbId && hooks.checkSeries
                              ? hooks.checkSeries(entry.title, *entry.tmdbId)
                              : hooks.check(entry.title, entry.subjectId);
    checked.at = QDateTime::currentDateTimeUtc();
    checked.pin = entry.subjectId;
    checked.series = entry.tmdbId;
    if (hooks.followUp) {
      checked.followUp = hooks.followUp(entry, checked.item.result);
    }
    pending.push_back(std::move(checked));

    const bool last = i + 1 == entries.size();
    const auto now = std::chrono::steady_clock::now();
    // With pauses, each result is saved before the next pause. Without them, a 0.5 s check saves
    // about every fourth result. The last entry always saves.
    if (last || hooks.pause || now - lastSave >= kSaveEvery) {
      if (auto error = Save(file, pending, hooks)) return error;
      lastSave = now;
    }
  }
  // This catches results still pending after a stop breaks the loop.
  return Save(file, pending, hooks);
}

}  // namespace

// The hooks hold checker by reference, so checker must outlive them.
WatchRunHooks CheckingHooks(TitleChecker& checker, double seconds) {
  WatchRunHooks hooks;
  hooks.check = [&checker](const std::string& title,
                           std::optional<long long> subjectId) {
    return checker.Check(title, subjectId);
  };
  hooks.checkSeries = [&checker](const std::string& title, long long tmdbId) {
    return checker.Check(title, std::nullopt, tmdbId);
  };
  if (checker.Asks(Source::kBangumi)) {
    hooks.followUp = SequelFollowUp(checker.Plan().bangumi);
    if (!checker.Plan().bangumi.token.empty()) {
      // The Bangumi settings are copied into the hook when it is made.
      hooks.beforeChecks = [settings = checker.Plan().bangumi](
                               const WatchListFile& file,
                               const SaidHook& said) {
        return SyncBeforeRun(file, settings, said);
      };
    }
  }
  if (seconds > 0) {
    // The pause is skipped when the next check will ask no service.
    hooks.pause = [&checker, seconds] {
      if (checker.NextAsks()) PauseBetweenRequests(seconds);
    };
  }
  return hooks;
}

std::optional<WatchListError> RunWatchList(const WatchListFile& file,
                                           const WatchRunHooks& hooks) {
  return RunOver(
      file, hooks, [](const WatchEntry&) { return true; },
      /*wholeList=*/true);
}

std::optional<WatchListError> RunWatchTitles(
    const WatchListFile& file, const std::vector<std::string>& titles,
    const WatchRunHooks& hooks) {
  // Duplicate titles collapse, and the list's own order decides the order of checks.
  const std::set<std::string> chosen(titles.begin(), titles.end());
  return RunOver(
      file, hooks,
      [&chosen](const WatchEntry& entry) {
        return chosen.count(entry.title) > 0;
      },
      /*wholeList=*/false);
}

}  // namespace tvcheck
