// A TMDB series as tvcheck uses it: a search result, its details as far as
// airing goes, its page for people, which result a typed title means, and
// the series a user names.
#ifndef TVCHECK_TMDB_SERIES_H_
#define TVCHECK_TMDB_SERIES_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tvcheck::tmdb {

// Every member has an initializer, so that designated initializers may
// leave any out.
struct Series {
  long long id = 0;
  // Under language=zh-CN the Chinese name where TMDB has one, else the
  // original name again.
  std::string name{};
  std::string originalName{};
  std::string firstAirDate{};  // "YYYY-MM-DD", or "" when unknown

  bool operator==(const Series&) const = default;
};

// One episode as the details name it: its season (0 holds the specials),
// its number within that season and its air date ("" when unknown).
struct EpisodeMark {
  int season = 0;
  int episode = 0;
  std::string airDate{};

  bool operator==(const EpisodeMark&) const = default;
};

struct Season {
  int number = 0;  // 0: the specials
  int episodeCount = 0;

  bool operator==(const Season&) const = default;
};

struct SeriesDetails {
  Series series{};
  // "Returning Series", "Planned", "In Production", "Ended", "Canceled",
  // "Pilot"; English whatever the language asked.
  std::string status{};
  // The episodes announced outside season 0, not those aired.
  int numberOfEpisodes = 0;
  std::optional<EpisodeMark> lastEpisode{};
  std::optional<EpisodeMark> nextEpisode{};
  std::vector<Season> seasons{};

  bool operator==(const SeriesDetails&) const = default;
};

// The series' page for people: "https://www.themoviedb.org/tv/ID".
std::string SeriesUrl(long long id);

// Which result is the series the title names, by its name and original
// name under MatchTitle (text/name_match.h): series, or null when none is;
// then ambiguous holds the results that only the looser comparison
// matched, when it matched several.
struct Pick {
  const Series* series = nullptr;
  std::vector<const Series*> ambiguous{};
};
Pick PickSeries(const std::vector<Series>& results, std::string_view titleUtf8);

// The series a user names as "tmdb:ID" or by its page's address
// ("https://www.themoviedb.org/tv/ID", http or https, with or without www.,
// "/tv/ID-slug" too, a trailing slash, a query and a fragment allowed);
// nothing for any other text.
std::optional<long long> ParseSeriesReference(std::string_view text);

}  // namespace tvcheck::tmdb

#endif  // TVCHECK_TMDB_SERIES_H_
