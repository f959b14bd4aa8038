// The readers of TMDB's answers: what they take, what they let be missing or
// null, and where they say an answer departs.
#include "tmdb/tmdb_json.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace tvcheck::tmdb {
namespace {

using ::testing::ElementsAre;
using ::testing::Optional;

TEST(TmdbJsonTest, SearchPageWithMissingAndEmptyDates) {
  const JsonRead<SearchPage> read = ReadSearchPage(R"({"page": 1,
    "results": [
      {"id": 1, "name": "繁花", "original_name": "繁花",
       "first_air_date": "2023-12-27", "poster_path": null},
      {"id": 2, "name": "x", "original_name": "y", "first_air_date": ""},
      {"id": 3, "name": "x", "original_name": "y", "first_air_date": null},
      {"id": 4, "name": "x", "original_name": "y"}],
    "total_pages": 1, "total_results": 4})");
  ASSERT_TRUE(read.value) << read.error;
  EXPECT_EQ(read.value->totalResults, 4);
  EXPECT_THAT(read.value->results,
              ElementsAre(Series{1, "繁花", "繁花", "2023-12-27"},
                          Series{2, "x", "y", ""}, Series{3, "x", "y", ""},
                          Series{4, "x", "y", ""}));
}

TEST(TmdbJsonTest, DeparturesAreNamed) {
  const struct {
    std::string json, error;
  } cases[] = {
      {"", "not JSON"},
      {"[]", "answer: expected an object, got array"},
      {R"({"page": 1})", "results: expected an array, got nothing"},
      {R"({"results": [{"id": 1, "title": "a", "original_title": "a"}]})",
       "results[0].name: expected a string, got nothing"},
      {R"({"results": [{"id": "1", "name": "a", "original_name": "a"}]})",
       "results[0].id: expected an integer, got string"},
      {R"({"results": [{"id": 0, "name": "a", "original_name": "a"}]})",
       "results[0].id: 0 is not a series id"},
      {R"({"results": [{"id": 9007199254740992, "name": "a",
           "original_name": "a"}]})",
       "results[0].id: 9007199254740992 is not a series id"},
      {R"({"results": [{"id": 1, "name": "a", "original_name": null}]})",
       "results[0].original_name: expected a string, got null"},
      {R"({"results": [{"id": 1, "name": "a", "original_name": "a",
           "first_air_date": 2020}]})",
       "results[0].first_air_date: expected a string, got number"},
  };
  for (const auto& c : cases) {
    const JsonRead<SearchPage> read = ReadSearchPage(c.json);
    EXPECT_FALSE(read.value) << c.json;
    EXPECT_EQ(read.error, c.error) << c.json;
  }
}

constexpr char kDetails[] = R"({
  "id": 219246, "name": "长安的荔枝", "original_name": "长安的荔枝",
  "first_air_date": "2025-06-07", "last_air_date": "2025-06-20",
  "status": "Returning Series", "number_of_episodes": 35,
  "last_episode_to_air": {"air_date": "2025-06-21", "episode_number": 28,
    "season_number": 1, "runtime": null, "still_path": null},
  "next_episode_to_air": {"air_date": "2025-06-22", "episode_number": 29,
    "season_number": 1},
  "seasons": [{"air_date": null, "episode_count": 35, "season_number": 1,
    "name": "长安的荔枝"}]})";

TEST(TmdbJsonTest, DetailsTakeWhatAiringNeeds) {
  const JsonRead<SeriesDetails> read = ReadSeriesDetails(kDetails);
  ASSERT_TRUE(read.value) << read.error;
  const SeriesDetails& details = *read.value;
  EXPECT_EQ(details.series,
            (Series{219246, "长安的荔枝", "长安的荔枝", "2025-06-07"}));
  EXPECT_EQ(details.status, "Returning Series");
  EXPECT_EQ(details.numberOfEpisodes, 35);
  EXPECT_THAT(details.lastEpisode, Optional(EpisodeMark{1, 28, "2025-06-21"}));
  EXPECT_THAT(details.nextEpisode, Optional(EpisodeMark{1, 29, "2025-06-22"}));
  EXPECT_THAT(details.seasons, ElementsAre(Season{1, 35}));
}

TEST(TmdbJsonTest, DetailsOfASeriesNotYetScheduled) {
  const JsonRead<SeriesDetails> read = ReadSeriesDetails(R"({
    "id": 5, "name": "现在就出发 第三季", "original_name": "现在就出发",
    "first_air_date": "", "last_air_date": null, "status": "Planned",
    "number_of_episodes": 0, "last_episode_to_air": null,
    "next_episode_to_air": {"air_date": null, "episode_number": 1,
      "season_number": 1}})");
  ASSERT_TRUE(read.value) << read.error;
  EXPECT_EQ(read.value->series.firstAirDate, "");
  EXPECT_EQ(read.value->lastEpisode, std::nullopt);
  EXPECT_THAT(read.value->nextEpisode, Optional(EpisodeMark{1, 1, ""}));
  EXPECT_TRUE(read.value->seasons.empty());
}

TEST(TmdbJsonTest, DetailsDeparturesAreNamed) {
  const struct {
    std::string json, error;
  } cases[] = {
      {R"({"id": 1, "name": "a", "original_name": "a", "status": "Ended"})",
       "number_of_episodes: expected an integer, got nothing"},
      {R"({"id": 1, "name": "a", "original_name": "a",
           "number_of_episodes": 2})",
       "status: expected a string, got nothing"},
      {R"({"id": 1, "name": "a", "original_name": "a", "status": "Ended",
           "number_of_episodes": -1})",
       "number_of_episodes: -1 is out of range"},
      {R"({"id": 1, "name": "a", "original_name": "a", "status": "Ended",
           "number_of_episodes": 2, "last_episode_to_air": []})",
       "last_episode_to_air: expected an object, got array"},
      {R"({"id": 1, "name": "a", "original_name": "a", "status": "Ended",
           "number_of_episodes": 2, "last_episode_to_air":
           {"season_number": 1, "episode_number": 2.5}})",
       "last_episode_to_air.episode_number: expected an integer, got number"},
      {R"({"id": 1, "name": "a", "original_name": "a", "status": "Ended",
           "number_of_episodes": 2, "next_episode_to_air":
           {"episode_number": 1}})",
       "next_episode_to_air.season_number: expected an integer, got nothing"},
      {R"({"id": 1, "name": "a", "original_name": "a", "status": "Ended",
           "number_of_episodes": 2, "seasons": {}})",
       "seasons: expected an array, got object"},
      {R"({"id": 1, "name": "a", "original_name": "a", "status": "Ended",
           "number_of_episodes": 2, "seasons": [{"season_number": 1}]})",
       "seasons[0].episode_count: expected an integer, got nothing"},
  };
  for (const auto& c : cases) {
    const JsonRead<SeriesDetails> read = ReadSeriesDetails(c.json);
    EXPECT_FALSE(read.value) << c.json;
    EXPECT_EQ(read.error, c.error) << c.json;
  }
}

TEST(TmdbJsonTest, AuthenticationAndErrorBodies) {
  EXPECT_THAT(ReadAuthentication(R"({"success": true, "status_code": 1,
    "status_message": "Success."})")
                  .value,
              Optional(true));
  EXPECT_EQ(ReadAuthentication(R"({"status_code": 1})").error,
            "success: expected a boolean, got nothing");

  const JsonRead<ErrorBody> refused = ReadErrorBody(
      R"({"status_code": 7, "status_message": "Invalid API key"})");
  ASSERT_TRUE(refused.value);
  EXPECT_EQ(refused.value->statusCode, 7);
  EXPECT_EQ(refused.value->message, "Invalid API key");
  const JsonRead<ErrorBody> invalid =
      ReadErrorBody(R"({"errors": ["query must be provided", "page"]})");
  ASSERT_TRUE(invalid.value);
  EXPECT_EQ(invalid.value->statusCode, 0);
  EXPECT_EQ(invalid.value->message, "query must be provided; page");
  EXPECT_EQ(ReadErrorBody("<html>busy</html>").error, "not JSON");
  EXPECT_EQ(ReadErrorBody(R"({"title": "x"})").error,
            "status_message: expected a string, got nothing");
}

TEST(TmdbJsonTest, TooManyValuesAreRefusedEarly) {
  std::string json = R"({"results": [)";
  for (int i = 0; i < 200000; ++i) json += "[1,2,3],";
  json += "1]}";
  EXPECT_EQ(ReadSearchPage(json).error, "more than 500000 values");
}

}  // namespace
}  // namespace tvcheck::tmdb
