// What a series' details say about its airing: the state, the text shown
// for it, the number of the latest episode for counting what waits, and the
// next episode, from the details and today's date alone.
#ifndef TVCHECK_TMDB_AIRING_H_
#define TVCHECK_TMDB_AIRING_H_

#include <optional>
#include <string>
#include <string_view>

#include "tmdb/series.h"

namespace tvcheck::tmdb {

enum class AiringState { kNotStarted, kAiring, kFinished };

struct AiringSummary {
  AiringState state = AiringState::kNotStarted;
  // "第5集" or "第2季第5集" (airing), "全73集" (finished), "未开播".
  std::string episodeText;
  // The latest episode's number counted from the first regular episode:
  // its number plus the episodes of the regular seasons before its own.
  std::optional<double> latest;
  // The next episode to air after today: "第6集" or "第2季第6集", and its
  // date.
  std::optional<std::string> nextEpisode;
  std::optional<std::string> nextAirDate;
};

// An episode as the labels name it: "第E集" while the series has one
// regular season (numbered above 0), "第S季第E集" with several, and
// "特别篇第E集" in season 0.
std::string EpisodeLabel(const SeriesDetails& details,
                         const EpisodeMark& episode);

// today is "YYYY-MM-DD" in China. No last episode: not started. Ended or
// Canceled, with no next episode dated after today: finished, "全N集" with
// N number_of_episodes. Otherwise airing, at the last episode. An episode
// dated today or earlier has aired and is never the next one; one without
// a date is not shown as next. number_of_episodes counts announced
// episodes, so it never decides the latest; season 0 is never counted.
AiringSummary SummarizeSeries(const SeriesDetails& details,
                              std::string_view today);

}  // namespace tvcheck::tmdb

#endif  // TVCHECK_TMDB_AIRING_H_
