// A subject's main episodes, and a count of watched ones as a number.
#include "bangumi/main_episodes.h"

#include <algorithm>
#include <set>
#include <string>
#include <tuple>
#include <utility>

#include "bangumi/bangumi_json.h"

namespace tvcheck::bangumi {
namespace {

// The API gives at most 200 episodes a page and 100 by default; 100 keeps
// each answer small while a long series needs few requests.
constexpr int kEpisodePage = 100;

// Identifies an episode across pages: its id, or what it says when the
// answer gives none.
std::tuple<long long, int, double, std::string> EpisodeKey(
    const Episode& episode) {
  return {episode.id, episode.type, episode.sort,
          episode.id != 0 ? std::string() : episode.airdate};
}

}  // namespace

std::optional<std::vector<Episode>> MainEpisodes(Session& session,
                                                 long long subjectId) {
  std::vector<Episode> episodes;
  std::set<std::tuple<long long, int, double, std::string>> seen;
  const std::string query =
      "/v0/episodes?subject_id=" + std::to_string(subjectId) +
      "&type=0&limit=" + std::to_string(kEpisodePage) + "&offset=";
  for (int pages = 0;; ++pages) {
    const std::string path = query + std::to_string(episodes.size());
    if (pages == kMaxEpisodePages) {
      session.Unreadable("GET " + path + ": more than " +
                             std::to_string(kMaxEpisodePages) + " pages",
                         0);
      return std::nullopt;
    }
    std::optional<EpisodePage> page = session.Ask("GET", path, ReadEpisodePage);
    if (!page.has_value()) return std::nullopt;
    if (page->episodes.empty() && episodes.empty() && page->total == 0) break;
    bool anyNew = false;
    for (Episode& episode : page->episodes) {
      if (!seen.insert(EpisodeKey(episode)).second) continue;
      anyNew = true;
      episodes.push_back(std::move(episode));
    }
    if (!anyNew) {
      session.Unreadable("GET " + path +
                             ": no new episode before the total of " +
                             std::to_string(page->total),
                         200);
      return std::nullopt;
    }
    if (static_cast<long long>(episodes.size()) >= page->total) break;
  }
  return episodes;
}

double EpisodeReached(const std::vector<Episode>& episodes, long long count) {
  if (count <= 0) return 0;
  std::vector<double> numbers;
  for (const Episode& episode : episodes) {
    if (episode.type == kMainEpisode) numbers.push_back(episode.sort);
  }
  if (numbers.empty()) return 0;
  std::sort(numbers.begin(), numbers.end());
  const auto index = static_cast<std::size_t>(
      std::min<long long>(count, static_cast<long long>(numbers.size())));
  return numbers[index - 1];
}

}  // namespace tvcheck::bangumi
