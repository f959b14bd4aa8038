// Reading a user's public collection from the Bangumi API: the anime and
// live action the user marks as watching (在看), every page of it.
#ifndef TVCHECK_BANGUMI_USER_COLLECTION_H_
#define TVCHECK_BANGUMI_USER_COLLECTION_H_

#include <functional>
#include <string_view>
#include <vector>

#include "bangumi/look_up.h"
#include "bangumi/subject.h"

namespace tvcheck::bangumi {

struct UserCollection {
  // How the asking went: kFound with the subjects, kUnknown for a user
  // Bangumi does not have (404), kFailed with why, as a look-up fails; and
  // the requests made.
  LookUp asked;
  // Anime first, then live action, each in the server's order; a subject
  // listed twice is kept once.
  std::vector<CollectedSubject> subjects;
};

// The collection type 在看 (watching).
inline constexpr int kWatchingCollection = 3;
// Subjects asked for a page: the most the API gives.
inline constexpr int kCollectionPage = 50;
// Pages of one subject type asked for at most, so that a server that
// ignores offset cannot keep the reading going.
inline constexpr int kMaxCollectionPages = 100;

// GET /v0/users/{username}/collections?subject_type=T&type=3 for anime and
// then live action, page after page (offset += limit) until offset reaches
// the total. A page may hold fewer than the limit, as the server leaves out
// subjects it cannot load; an empty page before the total, or more than
// kMaxCollectionPages, makes the answer unreadable. Then, for each subject
// with episodes marked watched, its main episodes (MainEpisodes), to turn
// the count into the number reached; a subject whose episodes cannot be
// read fails the whole reading. Bangumi answers private entries only to
// their owner's token (settings.token).
// numbered says which subjects' counts are turned into numbers; by default
// every subject's.
UserCollection ReadWatchingCollection(
    std::string_view username, const Settings& settings,
    const std::function<bool(long long)>& numbered = {});

// The same for the user settings.token belongs to (GET /v0/me first), whose
// token makes Bangumi answer their private entries too.
UserCollection ReadMyWatchingCollection(
    const Settings& settings,
    const std::function<bool(long long)>& numbered = {});

}  // namespace tvcheck::bangumi

#endif  // TVCHECK_BANGUMI_USER_COLLECTION_H_
