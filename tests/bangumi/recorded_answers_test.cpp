// Every answer the live Bangumi API really gave, as recorded beside the
// project, reads without error: the description and a real answer may
// differ, and the real answer wins.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "bangumi/bangumi_json.h"
#include "bangumi/episode_summary.h"

namespace tvcheck::bangumi {
namespace {

namespace fs = std::filesystem;

// The recordings directory comes from a build-time definition. Every test here is skipped when the
// index file is not there.
const fs::path kRecorded = TVCHECK_RECORDED_DIR;

// Reads the whole file in binary mode, so the bytes reach the JSON readers unchanged.
std::string Read(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

class RecordedAnswersTest : public ::testing::Test {
 protected:
  // The skip in SetUp ends the test before its body runs. A malformed index makes the parse throw,
  // which fails the test.
  void SetUp() override {
    if (!fs::exists(kRecorded / "recordings.json")) {
      GTEST_SKIP() << "the recorded Bangumi answers are not beside the "
                      "project at "
                   << kRecorded;
    }
    index_ = nlohmann::json::parse(Read(kRecorded / "recordings.json"));
  }
  nlohmann::json index_;
};

TEST_F(RecordedAnswersTest, EverySubjectReads) {
  ASSERT_FALSE(index_.at("subjects").empty());
  // Subjects are keyed by their id as text. Each recorded subject must read, carry that same id
  // and a positive eps, and list its name_cn among its aliases.
  for (const auto& [id, recording] : index_.at("subjects").items()) {
    const std::string file = recording.at("file");
    const JsonRead<Subject> read = ReadSubject(Read(kRecorded / file));
    ASSERT_TRUE(read.value.has_value()) << file << ": " << read.error;
    EXPECT_EQ(std::to_string(read.value->id), id);
    EXPECT_GT(read.value->eps, 0) << file;
    EXPECT_THAT(read.value->aliases, ::testing::Contains(read.value->nameCn))
        << file;
  }
}

TEST_F(RecordedAnswersTest, EveryEpisodePageReadsAndSummarizes) {
  std::size_t pages = 0;
  // Episodes are keyed by subject id, and each key holds a list of recorded pages.
  for (const auto& [id, recordings] : index_.at("episodes").items()) {
    for (const auto& recording : recordings) {
      const std::string file = recording.at("file");
      const JsonRead<EpisodePage> read =
          ReadEpisodePage(Read(kRecorded / file));
      ASSERT_TRUE(read.value.has_value()) << file << ": " << read.error;
      // Each page's episode count must equal its total, so every recording is a complete,
      // single-page answer.
      EXPECT_EQ(static_cast<long long>(read.value->episodes.size()),
                read.value->total)
          << file;
      // Summarizing with eps 1 and a fixed date only checks that each page yields some episode
      // text.
      const EpisodeSummary summary =
          SummarizeEpisodes({.eps = 1}, read.value->episodes, "2026-12-13");
      EXPECT_FALSE(summary.episodeText.empty()) << file;
      ++pages;
    }
  }
  // The page count is fixed at six, so a recording that goes missing fails the test instead of
  // quietly passing.
  EXPECT_EQ(pages, 6u);
}

TEST_F(RecordedAnswersTest, EverySearchReads) {
  for (const auto& recording : index_.at("search")) {
    const std::string file = recording.at("file");
    const JsonRead<SubjectPage> read = ReadSubjectPage(Read(kRecorded / file));
    ASSERT_TRUE(read.value.has_value()) << file << ": " << read.error;
    // Every recorded search is a full page of ten, matching the limit=10 the search asks for.
    EXPECT_EQ(read.value->subjects.size(), 10u) << file;
  }
}

TEST_F(RecordedAnswersTest, EveryErrorBodySaysWhatWentWrong) {
  for (const auto& [name, recording] : index_.at("errors").items()) {
    const std::string file = recording.at("file");
    // Each error body must yield a detail containing ": ", the separator between its parts.
    EXPECT_THAT(ReadErrorDetail(Read(kRecorded / file)),
                ::testing::HasSubstr(": "))
        << file;
  }
}

}  // namespace
}  // namespace tvcheck::bangumi
