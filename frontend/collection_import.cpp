// Importing the series a Bangumi user is watching into the watch list.
#include "frontend/collection_import.h"

#include <algorithm>

#include "bangumi/user_collection.h"
#include "frontend/subject_pin.h"
#include "text/inert_text.h"

namespace tvcheck {
namespace {

// The entry a collected subject stands for: the one pinned to it, else the
// one holding its title; null when the list has neither.
WatchEntry* EntryFor(WatchList& list, long long subjectId,
                     const std::string& title) {
  const auto pinned = std::ranges::find(
      list.entries, subjectId,
      [](const WatchEntry& entry) { return entry.subjectId.value_or(0); });
  if (pinned != list.entries.end()) return &*pinned;
  return list.Find(title);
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
    WatchEntry* entry = EntryFor(list, subject.id, title);
    if (entry == nullptr) {
      list.Add(title);
      entry = list.Find(title);
      entry->subjectId = subject.id;
      entry->seen = collected.episodesSeen;
      said += "已加入：" + title + "\n";
      ++added;
      continue;
    }
    if (!entry->subjectId) entry->subjectId = subject.id;
    if (entry->seen.value_or(-1) < collected.episodesSeen) {
      entry->seen = collected.episodesSeen;
    }
    said += "已在列表中：" + entry->title + "\n";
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
      bangumi::ReadWatchingCollection(username, settings);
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
