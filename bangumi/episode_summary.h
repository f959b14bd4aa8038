// What a subject's episode list says about its airing: the state, the text
// shown for it and the next episode, from the list and today's date alone.
#ifndef TVCHECK_BANGUMI_EPISODE_SUMMARY_H_
#define TVCHECK_BANGUMI_EPISODE_SUMMARY_H_

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bangumi/subject.h"
#include "text/china_date.h"

namespace tvcheck::bangumi {

enum class AiringState { kNotStarted, kAiring, kFinished };

struct EpisodeSummary {
  AiringState state = AiringState::kNotStarted;
  // "第12集" (airing), "全12集" (finished), "未开播" (nothing aired).
  std::string episodeText;
  // The number of the latest episode out: the greatest sort among the aired
  // main episodes, also once finished (24 for a second half numbered 13-24,
  // while the text counts 全12集); nothing before the first has aired.
  std::optional<double> latest;
  // The first main episode to air after today: "第13集" and "YYYY-MM-DD".
  std::optional<std::string> nextEpisode;
  std::optional<std::string> nextAirDate;
};

// Dates as the API writes them, and today's in China (text/china_date.h).
using ::tvcheck::ChinaDate;
using ::tvcheck::IsDate;

// An episode number as people write it: 12 as "12", 12.5 as "12.5".
std::string EpisodeNumber(double number);

// Main episodes (type 0) only, numbered by their sort. One has aired when its
// airdate is a date on or before today (YYYY-MM-DD). The subject has
// finished when its eps is above 0, every main episode listed has aired and
// there are at least eps of them; then the text counts them ("全N集").
// Otherwise it names the aired episode with the greatest sort ("第N集"), or
// says "未开播" when none has aired. The next episode is the first to air
// after today, by date and then by sort.
EpisodeSummary SummarizeEpisodes(const Subject& subject,
                                 const std::vector<Episode>& episodes,
                                 std::string_view today);

}  // namespace tvcheck::bangumi

#endif  // TVCHECK_BANGUMI_EPISODE_SUMMARY_H_
