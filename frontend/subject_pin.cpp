// Pinning a watch-list entry to the Bangumi subject or the TMDB series a user
// names, and taking the pin away.
#include "frontend/subject_pin.h"

#include <algorithm>

#include "bangumi/subject.h"
#include "check/source_check.h"
#include "check/tmdb_source.h"
#include "frontend/watch_entry_text.h"
#include "frontend/watch_list_file.h"
#include "text/inert_text.h"

namespace tvcheck {
namespace {

// Bangumi's subject types, as its own pages name them.
std::string TypeName(int type) {
  // Types not named here are shown as their raw number.
  switch (type) {
    case 1:
      return "书籍";
    case 3:
      return "音乐";
    case 4:
      return "游戏";
    default:
      return "类型 " + std::to_string(type);
  }
}

// Prefers the Chinese name and falls back to name when it is empty, both passed through InertText.
std::string Named(const bangumi::Subject& subject) {
  return "《" +
         InertText(subject.nameCn.empty() ? subject.name : subject.nameCn) +
         "》";
}

// said is filled inside the update. On a file error the outcome is kWatchList with the error's
// message, and said is ignored. subjectId stays 0 here; the callers fill it in.
PinOutcome Edit(const WatchListFile& file,
                const std::function<std::string(WatchList&)>& change) {
  std::string said;
  const auto error = file.Update([&](WatchList& list) {
    said = change(list);
    return true;
  });
  if (error) {
    return {PinOutcome::Kind::kWatchList, error->message.toStdString(), 0};
  }
  return {PinOutcome::Kind::kPinned, said, 0};
}

// Pins title to the TMDB series id, once TMDB has it.
PinOutcome PinSeries(const WatchListFile& file, const std::string& title,
                     long long id, const tmdb::Settings& settings) {
  using Kind = PinOutcome::Kind;
  // Without a key nothing is requested.
  if (settings.key.value.empty()) {
    return {Kind::kNeedsLogin, std::string(kTmdbLoginNeeded), 0};
  }
  const tmdb::LookUp found = tmdb::AskSeries(id, settings);
  if (found.kind == tmdb::LookUp::Kind::kUnknown) {
    return {Kind::kNoSubject, "TMDB 上没有剧集 " + std::to_string(id), 0};
  }
  if (found.kind == tmdb::LookUp::Kind::kFailed) {
    std::string message = TmdbFailure(found, settings.base).message;
    // Newlines become spaces so the failure stays on one line.
    std::ranges::replace(message, '\n', ' ');
    return {Kind::kFailed, message, 0};
  }
  const SubjectInfo series = SeriesInfo(found.series);
  PinOutcome pinned = Edit(file, [&](WatchList& list) {
    std::string said;
    // When Add reports a new title, the added line goes before the pin line. Find is dereferenced
    // unchecked, since the title is there either way after Add.
    if (list.Add(title)) said = EditSaid(true, true, title) + "\n";
    WatchEntry& entry = *list.Find(title);
    entry.tmdbId = series.id;
    // Only one source's pin at a time, so the Bangumi pin goes.
    entry.subjectId.reset();
    // A write still waiting belongs to the subject let go.
    entry.syncPending.reset();
    return said + "已关联 TMDB 剧集：" + InertText(title) + " → 《" +
           (series.nameCn.empty() ? series.name : series.nameCn) + "》 " +
           series.url;
  });
  pinned.subjectId = series.id;
  return pinned;
}

}  // namespace

PinOutcome PinTitle(const WatchListFile& file, const std::string& title,
                    const std::string& reference, const SourcePlan& plan) {
  using Kind = PinOutcome::Kind;
  // A TMDB reference is tried first; only text that is not one is parsed as a Bangumi subject.
  if (const std::optional<long long> series =
          tmdb::ParseSeriesReference(reference)) {
    return PinSeries(file, title, *series, plan.tmdb);
  }
  const bangumi::Settings& settings = plan.bangumi;
  const std::optional<long long> id = bangumi::ParseSubjectReference(reference);
  if (!id) {
    return {Kind::kBadReference,
            "“" + InertText(reference) +
                "”不是 Bangumi 条目的编号或地址（如 455981 或 "
                "https://bgm.tv/subject/455981），也不是 TMDB 剧集（如 "
                "tmdb:1399 或 https://www.themoviedb.org/tv/1399）",
            0};
  }
  // The subject is asked before the file is touched, so a missing subject or a failed ask writes
  // nothing.
  const bangumi::LookUp found = bangumi::AskSubject(*id, settings);
  if (found.kind == bangumi::LookUp::Kind::kUnknown) {
    return {Kind::kNoSubject, "Bangumi 上没有条目 " + std::to_string(*id), 0};
  }
  if (found.kind == bangumi::LookUp::Kind::kFailed) {
    return {Kind::kFailed, BangumiFailureLine(found, settings.base), 0};
  }
  const bangumi::Subject& subject = found.subject;
  // Type 0 passes along with the anime and live-action types.
  if (subject.type != 0 && subject.type != bangumi::kAnimeType &&
      subject.type != bangumi::kLiveActionType) {
    return {Kind::kNotASeries,
            "Bangumi 条目 " + std::to_string(subject.id) + Named(subject) +
                "不是动画或三次元（" + TypeName(subject.type) + "）",
            0};
  }
  PinOutcome pinned = Edit(file, [&](WatchList& list) {
    std::string said;
    if (list.Add(title)) said = EditSaid(true, true, title) + "\n";
    WatchEntry& entry = *list.Find(title);
    // A pending write is dropped only when the subject changes; pinning the same subject again
    // keeps it. The TMDB path drops it always.
    if (entry.subjectId != subject.id) entry.syncPending.reset();
    entry.subjectId = subject.id;
    entry.tmdbId.reset();
    return said + "已关联 Bangumi 条目：" + InertText(title) + " → " +
           Named(subject) + " " + bangumi::SubjectUrl(subject.id);
  });
  pinned.subjectId = subject.id;
  return pinned;
}

// listed stays true when the entry exists, so an entry without a pin still gives kPinned, with its
// own message.
PinOutcome UnpinTitle(const WatchListFile& file, const std::string& title) {
  bool listed = true;
  std::string said;
  const auto error = file.Update([&](WatchList& list) {
    WatchEntry* entry = list.Find(title);
    if (entry == nullptr) {
      listed = false;
      said = "不在追剧列表中：" + InertText(title);
      return false;
    }
    // Returning false here reports the entry as having no pin without changing it.
    if (!entry->subjectId && !entry->tmdbId) {
      said = "没有关联 Bangumi 条目：" + InertText(title);
      return false;
    }
    entry->subjectId.reset();
    entry->tmdbId.reset();
    entry->syncPending.reset();
    said = "已取消关联：" + InertText(title);
    return true;
  });
  if (error) {
    return {PinOutcome::Kind::kWatchList, error->message.toStdString(), 0};
  }
  return {listed ? PinOutcome::Kind::kPinned : PinOutcome::Kind::kNotListed,
          said, 0};
}

}  // namespace tvcheck
