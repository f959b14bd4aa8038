// A Bangumi subject (an anime or a live-action series) and its episodes as
// tvcheck uses them, and which search result a typed title means.
#ifndef TVCHECK_BANGUMI_SUBJECT_H_
#define TVCHECK_BANGUMI_SUBJECT_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tvcheck::bangumi {

// Every member has an initializer, so that designated initializers may
// leave any out.
struct Subject {
  long long id = 0;
  int type = 0;          // 2 anime, 6 live action, ...; 0 when not given
  std::string name{};    // the original name
  std::string nameCn{};  // the Chinese name, "" when it has none
  int eps = 0;           // episodes the wiki plans, 0 when unknown
  // Other names from the infobox (its 中文名 and 别名), in its order.
  std::vector<std::string> aliases{};

  bool operator==(const Subject&) const = default;
};

// A subject in a user's collection, with how many of its episodes the user
// has marked watched (the collection's ep_status), and the number (sort) of
// the episode that count reaches.
struct CollectedSubject {
  Subject subject{};
  long long episodesSeen = 0;
  double episodeReached = 0;

  bool operator==(const CollectedSubject&) const = default;
};

// The subject types tvcheck follows: anime and live action.
inline constexpr int kAnimeType = 2;
inline constexpr int kLiveActionType = 6;

// The subject's page for people: "https://bgm.tv/subject/ID".
std::string SubjectUrl(long long id);

// Episode types the API gives; only main episodes count for airing.
inline constexpr int kMainEpisode = 0;

struct Episode {
  long long id = 0;  // 0 when not given
  int type = kMainEpisode;
  // The number Bangumi shows and viewers count by: a second half goes on
  // from 13, a long series keeps counting across its years. (The API's "ep"
  // restarts at 1 for every subject and carries gaps over, so it is not
  // used.)
  double sort = 0;
  std::string airdate{};  // "YYYY-MM-DD", or any other text when unknown
};

// Which result is the series the title names, by its names (name,
// name_cn, an alias) under MatchTitle (text/name_match.h): subject, or null
// when none is; then ambiguous holds the results that only the looser
// comparison matched, when it matched several. A search always fills its
// page with look-alikes, so the first result alone proves nothing.
struct Pick {
  const Subject* subject = nullptr;
  std::vector<const Subject*> ambiguous{};
};
Pick PickSubject(const std::vector<Subject>& results,
                 std::string_view titleUtf8);

// The subject a user names by its number ("455981") or its page's address
// ("https://bgm.tv/subject/455981", http or https, on bgm.tv, bangumi.tv or
// chii.in, a trailing slash allowed); nothing for any other text.
std::optional<long long> ParseSubjectReference(std::string_view text);

}  // namespace tvcheck::bangumi

#endif  // TVCHECK_BANGUMI_SUBJECT_H_
