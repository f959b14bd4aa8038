// What a subject's episode list says about its airing.
#include "bangumi/episode_summary.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace tvcheck::bangumi {
namespace {

// The digits of text[from, from + count) as a number, or -1 when one of
// them is not a digit.
int Digits(std::string_view text, std::size_t from, std::size_t count) {
  int value = 0;
  for (std::size_t i = from; i < from + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// By date, then by number.
bool AirsBefore(const Episode& a, const Episode& b) {
  return a.airdate != b.airdate ? a.airdate < b.airdate : a.sort < b.sort;
}

std::string EpisodeText(double number) {
  return "第" + EpisodeNumber(number) + "集";
}

}  // namespace

bool IsDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  const int year = Digits(text, 0, 4);
  const int month = Digits(text, 5, 2);
  const int day = Digits(text, 8, 2);
  if (year < 0 || month < 0 || day < 0) return false;
  return std::chrono::year_month_day(std::chrono::year(year),
                                     std::chrono::month(unsigned(month)),
                                     std::chrono::day(unsigned(day)))
      .ok();
}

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

std::string ChinaDate(std::chrono::system_clock::time_point now) {
  const auto day =
      std::chrono::floor<std::chrono::days>(now + std::chrono::hours(8));
  const std::chrono::year_month_day date(day);
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u", int(date.year()),
                unsigned(date.month()), unsigned(date.day()));
  return buffer;
}

}  // namespace tvcheck::bangumi
