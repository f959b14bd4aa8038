// Reading a user's public collection from the Bangumi API.
#include "bangumi/user_collection.h"

#include <set>
#include <string>
#include <utility>

#include "bangumi/bangumi_json.h"
#include "bangumi/main_episodes.h"
#include "bangumi/session.h"
#include "text/url_encode.h"

namespace tvcheck::bangumi {
namespace {

// Appends the collected subjects of one type; false once the reading has
// ended.
bool ReadType(Session& session, const std::string& userPath, int subjectType,
              std::set<long long>& seen, std::vector<CollectedSubject>& out) {
  // The query ends in "&offset=", so each page only appends its offset.
  const std::string query =
      userPath + "?subject_type=" + std::to_string(subjectType) +
      "&type=" + std::to_string(kWatchingCollection) +
      "&limit=" + std::to_string(kCollectionPage) + "&offset=";
  // The offset steps by the page size, not by the items received, because a page may hold fewer.
  // With a total of 120, pages at 0, 50 and 100 are asked for; 150 then reaches the total.
  long long offset = 0;
  for (int pages = 0;; ++pages) {
    const std::string path = query + std::to_string(offset);
    // The cap is checked before asking, so one type costs at most kMaxCollectionPages requests;
    // status 0 marks that no answer lies behind this failure.
    if (pages == kMaxCollectionPages) {
      session.Unreadable("GET " + path + ": more than " +
                             std::to_string(kMaxCollectionPages) + " pages",
                         0);
      return false;
    }
    std::optional<CollectionPage> page =
        session.Ask("GET", path, ReadCollectionPage, "",
                    /*notFoundIsUnknown=*/true);
    if (!page.has_value()) return false;
    // An empty page before the total would never get further. An empty first page with a total of
    // 0 falls through and ends below, since 50 ≥ 0.
    if (page->items.empty() && offset < page->total) {
      session.Unreadable("GET " + path +
                             ": an empty page before the total of " +
                             std::to_string(page->total),
                         200);
      return false;
    }
    for (CollectedSubject& item : page->items) {
      // seen is shared by both types and every page, so a subject that shows up again is dropped
      // and its first entry is kept.
      if (seen.insert(item.subject.id).second) out.push_back(std::move(item));
    }
    offset += kCollectionPage;
    if (offset >= page->total) return true;
  }
}

// Reads username's 在看 of both types into collection, then turns the
// counts of the subjects numbered asks for into numbers.
void ReadInto(Session& session, std::string_view username,
              const std::function<bool(long long)>& numbered,
              UserCollection& collection) {
  const std::string userPath =
      "/v0/users/" + UrlEncodeBytes(username) + "/collections";
  std::set<long long> seen;
  for (const int type : {kAnimeType, kLiveActionType}) {
    // Any failure clears what was read, so a partial list is never returned; asked already holds
    // why.
    if (!ReadType(session, userPath, type, seen, collection.subjects)) {
      collection.subjects.clear();
      return;
    }
  }
  // Bangumi keeps a count of episodes watched; the list keeps a number.
  for (CollectedSubject& collected : collection.subjects) {
    // A count of 0 needs no episodes; an empty numbered function lets every subject through.
    if (collected.episodesSeen <= 0 ||
        (numbered && !numbered(collected.subject.id))) {
      continue;
    }
    const std::optional<std::vector<Episode>> episodes =
        MainEpisodes(session, collected.subject.id);
    if (!episodes) {
      collection.subjects.clear();
      return;
    }
    collected.episodeReached =
        EpisodeReached(*episodes, collected.episodesSeen);
  }
  // This is reached only when every page and every episode list was read.
  collection.asked.kind = LookUp::Kind::kFound;
}

}  // namespace

UserCollection ReadWatchingCollection(
    std::string_view username, const Settings& settings,
    const std::function<bool(long long)>& numbered) {
  UserCollection collection;
  // One session serves every request of the reading, so asked.requests counts them all.
  Session session(settings, collection.asked);
  ReadInto(session, username, numbered, collection);
  return collection;
}

UserCollection ReadMyWatchingCollection(
    const Settings& settings, const std::function<bool(long long)>& numbered) {
  UserCollection collection;
  Session session(settings, collection.asked);
  const std::optional<User> me = session.Ask("GET", "/v0/me", ReadUser);
  // If /v0/me fails, the collection comes back empty, with asked saying why.
  if (!me) return collection;
  ReadInto(session, me->username, numbered, collection);
  return collection;
}

}  // namespace tvcheck::bangumi
