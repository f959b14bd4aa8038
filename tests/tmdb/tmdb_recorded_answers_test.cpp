// Every answer the live TMDB API really gave, as recorded beside the
// project, read by the reader for its request: the description and a real
// answer may differ, and the real answer wins. Answers to requests tvcheck
// never makes (a film search, alternative titles, translations) are refused
// by every reader, each naming the field where it departs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "tmdb/airing.h"
#include "tmdb/tmdb_json.h"

namespace tvcheck::tmdb {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Optional;

const fs::path kRecorded = TVCHECK_TMDB_RECORDED_DIR;

std::string Read(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

class RecordedTmdbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kRecorded / "README.md")) {
      GTEST_SKIP() << "the recorded TMDB answers are not beside the project "
                      "at "
                   << kRecorded;
    }
  }
  static std::string File(const std::string& name) {
    return Read(kRecorded / name);
  }
};

// The recordings the tests below read, each by the reader for its request.
const std::set<std::string> kCovered = {
    "c-eg-themoviedbapi/authentication_validate_key_unsuccessful.json",
    "c-eg-themoviedbapi/search_tv.json",
    "c-eg-themoviedbapi/tv_series_alternative_titles.json",
    "c-eg-themoviedbapi/tv_series_details.json",
    "c-eg-themoviedbapi/tv_series_translations.json",
    "jdrouet-tmdb-api/invalid-api-key.json",
    "jdrouet-tmdb-api/resource-not-found.json",
    "jdrouet-tmdb-api/search-tv-rick-and-morty.json",
    "jdrouet-tmdb-api/search-tv.json",
    "jdrouet-tmdb-api/tv-details-complex.json",
    "jdrouet-tmdb-api/tv-details.json",
    "jdrouet-tmdb-api/tv-search-decoding-error.json",
    "jdrouet-tmdb-api/validation-error.json",
};

TEST_F(RecordedTmdbTest, FinishedSeriesInBothRecordings) {
  for (const char* name : {"jdrouet-tmdb-api/tv-details.json",
                           "c-eg-themoviedbapi/tv_series_details.json"}) {
    const JsonRead<SeriesDetails> read = ReadSeriesDetails(File(name));
    ASSERT_TRUE(read.value) << name << ": " << read.error;
    EXPECT_EQ(read.value->series.id, 1399) << name;
    EXPECT_EQ(read.value->series.originalName, "Game of Thrones") << name;
    EXPECT_EQ(read.value->status, "Ended") << name;
    EXPECT_EQ(read.value->numberOfEpisodes, 73) << name;
    EXPECT_EQ(read.value->seasons.front().number, 0) << name;
    // One recording carries the finale again as the next episode, dated
    // long ago: it has aired, and the series is finished.
    const AiringSummary summary = SummarizeSeries(*read.value, "2026-12-13");
    EXPECT_EQ(summary.state, AiringState::kFinished) << name;
    EXPECT_EQ(summary.episodeText, "全73集") << name;
    EXPECT_THAT(summary.latest, Optional(73.0)) << name;
    EXPECT_EQ(summary.nextEpisode, std::nullopt) << name;
  }
}

TEST_F(RecordedTmdbTest, OlderAnswerWithNulls) {
  const JsonRead<SeriesDetails> read =
      ReadSeriesDetails(File("jdrouet-tmdb-api/tv-details-complex.json"));
  ASSERT_TRUE(read.value) << read.error;
  const AiringSummary summary = SummarizeSeries(*read.value, "2026-12-13");
  EXPECT_EQ(summary.episodeText, "全6集");
  EXPECT_THAT(summary.latest, Optional(6.0));
}

TEST_F(RecordedTmdbTest, SearchPages) {
  const struct {
    const char* name;
    std::size_t results;
    long long firstId;
  } pages[] = {
      {"jdrouet-tmdb-api/search-tv.json", 4, 1399},
      {"jdrouet-tmdb-api/search-tv-rick-and-morty.json", 2, 60625},
      {"c-eg-themoviedbapi/search_tv.json", 1, 1396},
  };
  for (const auto& page : pages) {
    const JsonRead<SearchPage> read = ReadSearchPage(File(page.name));
    ASSERT_TRUE(read.value) << page.name << ": " << read.error;
    EXPECT_EQ(read.value->results.size(), page.results) << page.name;
    EXPECT_EQ(read.value->results.front().id, page.firstId) << page.name;
  }
  // A series not scheduled yet has "" for its first air date.
  const JsonRead<SearchPage> rick =
      ReadSearchPage(File("jdrouet-tmdb-api/search-tv-rick-and-morty.json"));
  ASSERT_TRUE(rick.value);
  EXPECT_EQ(rick.value->results[1].firstAirDate, "");
}

TEST_F(RecordedTmdbTest, ErrorBodies) {
  const struct {
    const char* name;
    int code;
    const char* message;
  } bodies[] = {
      {"jdrouet-tmdb-api/invalid-api-key.json", 7, "Invalid API key"},
      {"c-eg-themoviedbapi/authentication_validate_key_unsuccessful.json", 7,
       "Invalid API key"},
      {"jdrouet-tmdb-api/resource-not-found.json", 34, "could not be found"},
      {"jdrouet-tmdb-api/validation-error.json", 0, "query must be provided"},
  };
  for (const auto& body : bodies) {
    const JsonRead<ErrorBody> read = ReadErrorBody(File(body.name));
    ASSERT_TRUE(read.value) << body.name << ": " << read.error;
    EXPECT_EQ(read.value->statusCode, body.code) << body.name;
    EXPECT_THAT(read.value->message, HasSubstr(body.message)) << body.name;
  }
  // The refused key's answer is no authentication success.
  EXPECT_THAT(
      ReadAuthentication(
          File("c-eg-themoviedbapi/authentication_validate_key_unsuccessful."
               "json"))
          .value,
      Optional(false));
}

TEST_F(RecordedTmdbTest, AnswersToOtherRequestsAreRefusedWithTheirField) {
  const struct {
    const char* name;
    const char* searchError;
    const char* detailsError;
  } others[] = {
      {"jdrouet-tmdb-api/tv-search-decoding-error.json",
       "results[0].name: expected a string, got nothing",
       "id: expected an integer, got nothing"},
      {"c-eg-themoviedbapi/tv_series_alternative_titles.json",
       "results[0].id: expected an integer, got nothing",
       "name: expected a string, got nothing"},
      {"c-eg-themoviedbapi/tv_series_translations.json",
       "results: expected an array, got nothing",
       "name: expected a string, got nothing"},
  };
  for (const auto& other : others) {
    const std::string json = File(other.name);
    EXPECT_EQ(ReadSearchPage(json).error, other.searchError) << other.name;
    EXPECT_EQ(ReadSeriesDetails(json).error, other.detailsError) << other.name;
    EXPECT_FALSE(ReadAuthentication(json).value) << other.name;
  }
}

// A recording added beside the project is read by some test here.
TEST_F(RecordedTmdbTest, EveryRecordedFileIsCovered) {
  std::set<std::string> all;
  for (const auto& entry : fs::recursive_directory_iterator(kRecorded)) {
    if (entry.path().extension() == ".json") {
      all.insert(fs::relative(entry.path(), kRecorded).string());
    }
  }
  for (const std::string& name : all) {
    EXPECT_TRUE(kCovered.count(name)) << name << " is read by no test";
  }
}

}  // namespace
}  // namespace tvcheck::tmdb
