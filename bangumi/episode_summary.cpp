// What a subject's episode list says about its airing.
#include "bangumi/episode_summary.h"

#include <algorithm>
#include <charconv>

namespace tvcheck::bangumi {
namespace {

// By date, then by number.
bool AirsBefore(const Episode& a, const Episode& b) {
  return a.airdate != b.airdate ? a.airdate < b.airdate : a.sort < b.sort;
}

std::string EpisodeText(double number) {
  return "第" + EpisodeNumber(number) + "集";
}

}  // namespace

std::string EpisodeNumber(double number) {
  // The shortest text that reads back as the same number: 12.0 gives "12".
  char buffer[32];
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, number);
  return error == std::errc() ? std::string(buffer, end) : std::string();
}

EpisodeSummary SummarizeEpisodes(const Subject& subject,
                                 const std::vector<Episode>& episodes,
                                 std::string_view today) {
  std::size_t mainCount = 0;
  std::vector<const Episode*> aired;
  const Episode* next = nullptr;
  for (const Episode& episode : episodes) {
    if (episode.type != kMainEpisode) continue;
    ++mainCount;
    if (!IsDate(episode.airdate)) continue;
    if (episode.airdate <= today) {
      aired.push_back(&episode);
    } else if (next == nullptr || AirsBefore(episode, *next)) {
      next = &episode;
    }
  }

  EpisodeSummary summary;
  if (next != nullptr) {
    summary.nextEpisode = EpisodeText(next->sort);
    summary.nextAirDate = next->airdate;
  }
  if (aired.empty()) {
    summary.state = AiringState::kNotStarted;
    summary.episodeText = "未开播";
    return summary;
  }
  // The list may come in any order: the latest is the greatest number.
  const Episode* latest = *std::max_element(
      aired.begin(), aired.end(),
      [](const Episode* a, const Episode* b) { return a->sort < b->sort; });
  summary.latest = latest->sort;
  // Finished needs a planned count: without one, the episodes listed so far
  // may be all that the wiki knows of yet.
  if (subject.eps > 0 && aired.size() == mainCount &&
      mainCount >= static_cast<std::size_t>(subject.eps)) {
    summary.state = AiringState::kFinished;
    summary.episodeText = "全" + std::to_string(mainCount) + "集";
    return summary;
  }
  summary.state = AiringState::kAiring;
  summary.episodeText = EpisodeText(latest->sort);
  return summary;
}

}  // namespace tvcheck::bangumi
