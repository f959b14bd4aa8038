// What a series' details say about its airing.
#include "tmdb/airing.h"

#include "text/china_date.h"

namespace tvcheck::tmdb {
namespace {

// Only seasons numbered above 0 are counted, so a season 0 of specials never makes a one-season
// series look like several.
int RegularSeasons(const SeriesDetails& details) {
  int count = 0;
  for (const Season& season : details.seasons) count += season.number > 0;
  return count;
}

// The episode counted from the first regular one; nothing for a special.
std::optional<double> CountedNumber(const SeriesDetails& details,
                                    const EpisodeMark& episode) {
  // A special (season 0 or below) has no counted number.
  if (episode.season <= 0) return std::nullopt;
  long long before = 0;
  for (const Season& season : details.seasons) {
    // Example: season 1 has 10 episodes, season 2 has 12 and season 0 has 3; episode S3E4 counts
    // 10+12+4 = 26. Season 0 and seasons at or after the episode's own are skipped.
    if (season.number > 0 && season.number < episode.season) {
      before += season.episodeCount;
    }
  }
  return static_cast<double>(before + episode.episode);
}

}  // namespace

std::string EpisodeLabel(const SeriesDetails& details,
                         const EpisodeMark& episode) {
  const std::string number = "第" + std::to_string(episode.episode) + "集";
  if (episode.season == 0) return "特别篇" + number;
  // Without a season list, a later season still needs its number.
  const int seasons = RegularSeasons(details);
  // One regular season gives "第5集". With no season list, season 2 still gives "第2季第5集".
  if (seasons > 1 || (seasons == 0 && episode.season > 1)) {
    return "第" + std::to_string(episode.season) + "季" + number;
  }
  return number;
}

AiringSummary SummarizeSeries(const SeriesDetails& details,
                              std::string_view today) {
  AiringSummary summary;
  const std::optional<EpisodeMark>& next = details.nextEpisode;
  // Both dates are fixed-width YYYY-MM-DD strings, so string comparison orders them as dates. A
  // next episode dated today is not ahead.
  const bool nextAhead = next && IsDate(next->airDate) && next->airDate > today;
  if (nextAhead) {
    summary.nextEpisode = EpisodeLabel(details, *next);
    summary.nextAirDate = next->airDate;
  }
  if (!details.lastEpisode) {
    summary.state = AiringState::kNotStarted;
    summary.episodeText = "未开播";
    return summary;
  }
  const EpisodeMark& last = *details.lastEpisode;
  summary.latest = CountedNumber(details, last);
  // An Ended or Canceled series with a dated next episode still ahead stays airing.
  if ((details.status == "Ended" || details.status == "Canceled") &&
      !nextAhead) {
    summary.state = AiringState::kFinished;
    // number_of_episodes wins when positive. Otherwise the counted latest is used, or the last
    // episode's own number when that is a special.
    const long long count =
        details.numberOfEpisodes > 0
            ? details.numberOfEpisodes
            : static_cast<long long>(summary.latest.value_or(last.episode));
    summary.episodeText = "全" + std::to_string(count) + "集";
    return summary;
  }
  summary.state = AiringState::kAiring;
  summary.episodeText = EpisodeLabel(details, last);
  return summary;
}

}  // namespace tvcheck::tmdb
