// A TMDB series as tvcheck uses it.
#include "tmdb/series.h"

#include <charconv>

#include "text/entity_id.h"
#include "text/name_match.h"

namespace tvcheck::tmdb {
namespace {

// A series id written in ASCII digits, the whole of text; nothing else.
std::optional<long long> IdText(std::string_view text) {
  if (text.empty() || text.front() == '0') return std::nullopt;
  long long id = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), id);
  if (error != std::errc() || end != text.data() + text.size() ||
      !IsEntityId(id)) {
    return std::nullopt;
  }
  return id;
}

// What follows "scheme://host" of a series page, or nothing when text is
// not an address on TMDB's site.
std::optional<std::string_view> PathOnSite(std::string_view text) {
  for (const std::string_view scheme : {"https://", "http://"}) {
    if (!text.starts_with(scheme)) continue;
    text.remove_prefix(scheme.size());
    for (const std::string_view host :
         {"www.themoviedb.org", "themoviedb.org"}) {
      if (text.starts_with(host)) {
        const std::string_view rest = text.substr(host.size());
        if (rest.empty() || rest.front() == '/') return rest;
      }
    }
  }
  return std::nullopt;
}

}  // namespace

std::string SeriesUrl(long long id) {
  return "https://www.themoviedb.org/tv/" + std::to_string(id);
}

Pick PickSeries(const std::vector<Series>& results,
                std::string_view titleUtf8) {
  std::vector<std::vector<std::string>> names;
  names.reserve(results.size());
  for (const Series& series : results) {
    names.push_back({series.name, series.originalName});
  }
  const TitleMatch match = MatchTitle(titleUtf8, names);
  Pick pick;
  if (match.picked) pick.series = &results[*match.picked];
  for (const std::size_t index : match.ambiguous) {
    pick.ambiguous.push_back(&results[index]);
  }
  return pick;
}

std::optional<long long> ParseSeriesReference(std::string_view text) {
  if (text.starts_with("tmdb:")) return IdText(text.substr(5));
  const std::optional<std::string_view> path = PathOnSite(text);
  if (!path || !path->starts_with("/tv/")) return std::nullopt;
  std::string_view rest = path->substr(4);
  // The query and the fragment say nothing of which series it is.
  rest = rest.substr(0, rest.find_first_of("?#"));
  if (rest.ends_with('/')) rest.remove_suffix(1);
  // A season's or an episode's page is not the series'.
  if (rest.find('/') != std::string_view::npos) return std::nullopt;
  // "/tv/1399-game-of-thrones": the slug after the id is for people.
  const std::size_t dash = rest.find('-');
  if (dash != std::string_view::npos) {
    if (dash + 1 == rest.size()) return std::nullopt;
    rest = rest.substr(0, dash);
  }
  return IdText(rest);
}

}  // namespace tvcheck::tmdb
