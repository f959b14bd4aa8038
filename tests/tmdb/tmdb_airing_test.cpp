// What a series' details show, row by row: not started (with and without a
// next date), finished (Ended, Canceled, with an old next episode), airing
// in one season and in a later one, and announced episodes that have not
// aired.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tmdb/airing.h"

namespace tvcheck::tmdb {
namespace {

constexpr char kToday[] = "2026-12-13";

struct Row {
  std::string name;
  SeriesDetails details;
  AiringState state;
  std::string text;
  std::optional<double> latest;
  std::optional<std::string> next;
  std::optional<std::string> nextDate;
};

SeriesDetails Details(std::string status, int announced,
                      std::optional<EpisodeMark> last,
                      std::optional<EpisodeMark> next,
                      std::vector<Season> seasons) {
  return {.series = {.id = 1, .name = "剧", .originalName = "剧"},
          .status = std::move(status),
          .numberOfEpisodes = announced,
          .lastEpisode = std::move(last),
          .nextEpisode = std::move(next),
          .seasons = std::move(seasons)};
}

TEST(AiringTest, DisplayTable) {
  const std::vector<Season> one = {{0, 3}, {1, 36}};
  const std::vector<Season> two = {{1, 12}, {2, 10}};
  const Row rows[] = {
      {"one season airing, with next",
       Details("Returning Series", 36, EpisodeMark{1, 20, "2026-12-12"},
               EpisodeMark{1, 21, "2026-12-14"}, one),
       AiringState::kAiring, "第20集", 20, "第21集", "2026-12-14"},
      {"ended",
       Details("Ended", 36, EpisodeMark{1, 36, "2026-01-01"}, std::nullopt,
               one),
       AiringState::kFinished, "全36集", 36, std::nullopt, std::nullopt},
      {"canceled",
       Details("Canceled", 22, EpisodeMark{2, 10, "2025-05-01"}, std::nullopt,
               two),
       AiringState::kFinished, "全22集", 22, std::nullopt, std::nullopt},
      {"ended with a next episode that aired long ago",
       Details("Ended", 73, EpisodeMark{8, 6, "2019-05-19"},
               EpisodeMark{8, 6, "2019-05-19"},
               {{0, 272},
                {1, 10},
                {2, 10},
                {3, 10},
                {4, 10},
                {5, 10},
                {6, 10},
                {7, 7},
                {8, 6}}),
       AiringState::kFinished, "全73集", 73, std::nullopt, std::nullopt},
      {"ended, next episode today: aired",
       Details("Ended", 36, EpisodeMark{1, 35, "2026-12-12"},
               EpisodeMark{1, 36, kToday}, one),
       AiringState::kFinished, "全36集", 35, std::nullopt, std::nullopt},
      {"ended but a next episode ahead: still airing",
       Details("Ended", 36, EpisodeMark{1, 35, "2026-12-12"},
               EpisodeMark{1, 36, "2026-12-14"}, one),
       AiringState::kAiring, "第35集", 35, "第36集", "2026-12-14"},
      {"not started, with a next date",
       Details("Planned", 40, std::nullopt, EpisodeMark{1, 1, "2027-01-05"},
               {{1, 40}}),
       AiringState::kNotStarted, "未开播", std::nullopt, "第1集", "2027-01-05"},
      {"not started, with none",
       Details("In Production", 0, std::nullopt, std::nullopt, {}),
       AiringState::kNotStarted, "未开播", std::nullopt, std::nullopt,
       std::nullopt},
      {"not started, next without a date",
       Details("Planned", 0, std::nullopt, EpisodeMark{1, 1, ""}, {{1, 0}}),
       AiringState::kNotStarted, "未开播", std::nullopt, std::nullopt,
       std::nullopt},
      {"second season of two",
       Details("Returning Series", 24, EpisodeMark{2, 5, "2026-12-10"},
               EpisodeMark{2, 6, "2026-12-17"}, {{0, 2}, {1, 12}, {2, 12}}),
       AiringState::kAiring, "第2季第5集", 17, "第2季第6集", "2026-12-17"},
      {"announced above aired",
       Details("Returning Series", 182, EpisodeMark{1, 171, "2026-12-08"},
               EpisodeMark{1, 172, "2026-12-15"}, {{1, 182}}),
       AiringState::kAiring, "第171集", 171, "第172集", "2026-12-15"},
      {"a special aired last",
       Details("Returning Series", 12, EpisodeMark{0, 2, "2026-12-01"},
               std::nullopt, {{0, 2}, {1, 12}}),
       AiringState::kAiring, "特别篇第2集", std::nullopt, std::nullopt,
       std::nullopt},
  };
  for (const Row& row : rows) {
    const AiringSummary summary = SummarizeSeries(row.details, kToday);
    EXPECT_EQ(summary.state, row.state) << row.name;
    EXPECT_EQ(summary.episodeText, row.text) << row.name;
    EXPECT_EQ(summary.latest, row.latest) << row.name;
    EXPECT_EQ(summary.nextEpisode, row.next) << row.name;
    EXPECT_EQ(summary.nextAirDate, row.nextDate) << row.name;
  }
}

TEST(AiringTest, SeasonsInLabels) {
  const SeriesDetails one =
      Details("Ended", 10, std::nullopt, std::nullopt, {{0, 5}, {1, 10}});
  const SeriesDetails none =
      Details("Ended", 10, std::nullopt, std::nullopt, {});
  EXPECT_EQ(EpisodeLabel(one, {1, 7, ""}), "第7集");
  EXPECT_EQ(EpisodeLabel(one, {0, 3, ""}), "特别篇第3集");
  EXPECT_EQ(EpisodeLabel(none, {1, 7, ""}), "第7集");
  EXPECT_EQ(EpisodeLabel(none, {3, 7, ""}), "第3季第7集");
}

}  // namespace
}  // namespace tvcheck::tmdb
