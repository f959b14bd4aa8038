// Importing the series a Bangumi user is watching into the watch list.
#include "frontend/collection_import.h"

#include <algorithm>

#include "bangumi/user_collection.h"
#include "check/source_check.h"
#include "frontend/watch_progress.h"
#include "text/inert_text.h"

namespace tvcheck {
namespace {

// The entry a collected subject joins: the one pinned to it, else an
// unpinned one holding its title; null when the list has neither. An entry
// pinned to another subject is another series, however it is titled.
WatchEntry* EntryFor(WatchList& list, long long subjectId,
                     const std::string& title) {
  const auto pinned = std::ranges::find(
      list.entries, subjectId,
      [](const WatchEntry& entry) { return entry.subjectId.value_or(0); });
  if (pinned != list.entries.end()) return &*pinned;
  WatchEntry* titled = list.Find(title);
  return titled != nullptr && !titled->subjectId ? titled : nullptr;
}

// The title of a new entry for the subject: the first of its Chinese name
// (else its original one), its original name, and the first with its id,
// that no entry holds.
std::string FreeTitle(WatchList& list, const bangumi::Subject& subject,
                      const std::string& title) {
  for (const std::string& candidate :
       {title, InertText(subject.name),
        title + "（" + std::to_string(subject.id) + "）"}) {
    if (!candidate.empty() && list.Find(candidate) == nullptr) {
      return candidate;
    }
  }
  // Only a hand could have taken all three; the id keeps it apart anyway.
  std::string numbered = title + "（" + std::to_string(subject.id) + "）";
  while (list.Find(numbered) != nullptr) numbered += "＋";
  return numbered;
}

// Merges the subjects into the list; what was done, line by line.
std::string Merge(WatchList& list,
                  const std::vector<bangumi::CollectedSubject>& subjects) {
  std::string said;
  int added = 0;
  for (const bangumi::CollectedSubject& collected : subjects) {
    const bangumi::Subject& subject = collected.subject;
    const std::string title =
        InertText(subject.nameCn.empty() ? subject.name : subject.nameCn);
    const std::optional<long long> seen =
        WholeEpisode(collected.episodeReached);
    WatchEntry* entry = EntryFor(list, subject.id, title);
    if (entry == nullptr) {
      const std::string free = FreeTitle(list, subject, title);
      list.Add(free);
      entry = list.Find(free);
      entry->subjectId = subject.id;
      entry->seen = seen.value_or(0);
      said += "已加入：" + free + "\n";
      ++added;
      continue;
    }
    if (!entry->subjectId) entry->subjectId = subject.id;
    if (seen && entry->seen.value_or(-1) < *seen) entry->seen = *seen;
    said += "已在列表中：" + InertText(entry->title) + "\n";
  }
  const int total = static_cast<int>(subjects.size());
  return said + "共 " + std::to_string(total) + " 部：新加入 " +
         std::to_string(added) + " 部，已在列表中 " +
         std::to_string(total - added) + " 部\n";
}

}  // namespace

ImportOutcome ImportWatching(const WatchListFile& file,
                             const std::string& username,
                             const bangumi::Settings& settings) {
  using Kind = ImportOutcome::Kind;
  const bangumi::UserCollection collection =
      username.empty() ? bangumi::ReadMyWatchingCollection(settings)
                       : bangumi::ReadWatchingCollection(username, settings);
  switch (collection.asked.kind) {
    case bangumi::LookUp::Kind::kUnknown:
      return {Kind::kNoUser, "Bangumi 上没有用户“" + InertText(username) + "”"};
    case bangumi::LookUp::Kind::kFailed:
      return {Kind::kFailed,
              BangumiFailureLine(collection.asked, settings.base)};
    case bangumi::LookUp::Kind::kFound:
      break;
  }
  std::string said;
  const auto error = file.Update([&](WatchList& list) {
    said = Merge(list, collection.subjects);
    return true;
  });
  if (error) return {Kind::kWatchList, error->message.toStdString()};
  return {Kind::kImported, said};
}

}  // namespace tvcheck
