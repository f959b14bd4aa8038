// What is said and done of a sequel once one is known.
#include "frontend/sequel_news.h"

#include <variant>

#include "bangumi/subject.h"
#include "frontend/sequel_watch.h"
#include "text/inert_text.h"
#include "tmdb/series.h"

namespace tvcheck {

// When both names are empty this returns "", but a record that has been read always has at least
// one.
std::string SequelName(const SubjectInfo& sequel) {
  return sequel.nameCn.empty() ? sequel.name : sequel.nameCn;
}

std::string SequelText(const WatchEntry& entry) {
  const SubjectInfo* sequel = SequelOf(entry);
  if (sequel == nullptr) return "";
  // Only the name is made inert; the URL is built from the numeric id.
  return "续集：《" + InertText(SequelName(*sequel)) + "》 " + sequel->url;
}

std::string SequelNews(const std::string& title, const SubjectInfo& sequel) {
  return "《" + InertText(title) + "》有续集：《" +
         InertText(SequelName(sequel)) + "》";
}

std::string SequelNewsBody(const std::string& title,
                           const SubjectInfo& sequel) {
  return SequelNews(title, sequel) + "\n" + sequel.url;
}

std::optional<WatchListError> MarkSequelTold(const WatchListFile& file,
                                             const std::string& title,
                                             long long sequelId) {
  // The callback returns whether it changed the list; an entry that is gone or whose sequel has
  // since changed leaves the list untouched, so news of an older sequel is not marked on a newer
  // one.
  return file.Update([&](WatchList& list) {
    WatchEntry* entry = list.Find(title);
    if (entry == nullptr) return false;
    const SubjectInfo* sequel = SequelOf(*entry);
    if (sequel == nullptr || sequel->id != sequelId) return false;
    entry->relations->notified = true;
    return true;
  });
}

PinOutcome FollowSequel(const WatchListFile& file, const std::string& title,
                        const SourcePlan& plan) {
  auto read = file.Read();
  if (auto* error = std::get_if<WatchListError>(&read)) {
    return {PinOutcome::Kind::kWatchList, error->message.toStdString(), 0};
  }
  WatchList& list = std::get<WatchList>(read);
  const WatchEntry* entry = list.Find(title);
  const SubjectInfo* sequel = entry != nullptr ? SequelOf(*entry) : nullptr;
  if (sequel == nullptr) {
    return {PinOutcome::Kind::kNotListed, "没有已知的续集：" + InertText(title),
            0};
  }
  const std::string sequelTitle = SequelName(*sequel);
  // Taking another series' entry would lose what it was pinned to.
  if (const WatchEntry* holder = list.Find(sequelTitle); holder != nullptr) {
    std::string pinnedTo;
    if (holder->tmdbId) {
      pinnedTo = "TMDB 剧集 " + tmdb::SeriesUrl(*holder->tmdbId);
    } else if (holder->subjectId && *holder->subjectId != sequel->id) {
      pinnedTo =
          "另一个 Bangumi 条目 " + bangumi::SubjectUrl(*holder->subjectId);
    }
    if (!pinnedTo.empty()) {
      return {
          PinOutcome::Kind::kTitleTaken,
          "追剧列表中已有“" + InertText(sequelTitle) + "”，关联着" + pinnedTo,
          0};
    }
  }
  // The id is passed as decimal text, for example 450000 becomes "450000".
  return PinTitle(file, sequelTitle, std::to_string(sequel->id), plan);
}

}  // namespace tvcheck
