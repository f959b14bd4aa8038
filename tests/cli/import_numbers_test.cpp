// watch import through the real program: Bangumi's count of episodes
// watched becomes the number of the episode reached, for a first half and a
// second half alike, and no two subjects ever share an entry.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "tests/cli/bangumi_cli_fixture.h"

namespace tvcheck {
namespace {

using ::testing::ElementsAre;
using testing::Lines;
using testing::ProgramRun;
using testing::StandInCollected;
using testing::StandInSubject;
using testing::StandInUser;
using testing::Text;
using namespace std::chrono;

// Twelve aired main episodes numbered from first on, listed out of order,
// with a special before them that never counts.
StandInSubject Half(long long id, const std::string& nameCn, int first) {
  StandInSubject subject =
      testing::StandInSeries(id, nameCn, "Half", 12, 12, 2024y / April / 6);
  for (auto& episode : subject.episodes) episode.sort += first - 1;
  std::mt19937 shuffle(static_cast<unsigned>(id));
  std::shuffle(subject.episodes.begin(), subject.episodes.end(), shuffle);
  subject.episodes.insert(
      subject.episodes.begin(),
      {.id = id * 10000 + 99, .type = 1, .sort = 0.5, .airdate = "2024-03-30"});
  return subject;
}

class ImportNumbersTest : public testing::CliWithBothSources {
 protected:
  QByteArray FileBytes() const {
    QFile file(ListPath());
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
  }
  ProgramRun Import() const {
    return Tvcheck({"watch", "import", "--bangumi", "fan"});
  }
};

struct NumberRow {
  const char* name;
  int firstEpisode;  // 1: a first half, 13: a second half
  int epStatus;
  long long seen;
};

class ImportNumberTableTest : public ImportNumbersTest,
                              public ::testing::WithParamInterface<NumberRow> {
};

TEST_P(ImportNumberTableTest, CountBecomesTheEpisodeReached) {
  const NumberRow& row = GetParam();
  bangumi_.SetSubjects({Half(7, "半季", row.firstEpisode)});
  bangumi_.SetUsers({StandInUser{
      "fan", {StandInCollected{.subjectId = 7, .epStatus = row.epStatus}}}});
  const ProgramRun run = Import();
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const QJsonObject entry = StoredEntries().at(0).toObject();
  EXPECT_EQ(Text(entry.value("seen")), std::to_string(row.seen));
  // A count of 0 needs no episodes.
  EXPECT_EQ(bangumi_.RequestCount(), row.epStatus == 0 ? 2 : 3);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ImportNumberTableTest,
    ::testing::Values(NumberRow{"FirstHalfNone", 1, 0, 0},
                      NumberRow{"FirstHalfEight", 1, 8, 8},
                      NumberRow{"FirstHalfAll", 1, 12, 12},
                      NumberRow{"FirstHalfAbove", 1, 30, 12},
                      NumberRow{"SecondHalfNone", 13, 0, 0},
                      NumberRow{"SecondHalfEight", 13, 8, 20},
                      NumberRow{"SecondHalfAll", 13, 12, 24},
                      NumberRow{"SecondHalfAbove", 13, 13, 24}),
    [](const auto& row) { return std::string(row.param.name); });

// A second half watched to 第20集 on a day 第20集 is the latest: none waits.
TEST_F(ImportNumbersTest, ASecondHalfWatchedToTheLatestHasNoneWaiting) {
  StandInSubject half = Half(7, "半季", 13);
  for (auto& episode : half.episodes) {
    if (episode.sort > 20) episode.airdate = "2099-01-01";
  }
  bangumi_.SetSubjects({half});
  bangumi_.SetUsers(
      {StandInUser{"fan", {StandInCollected{.subjectId = 7, .epStatus = 8}}}});
  ASSERT_EQ(Import().exitCode, 0);
  ASSERT_EQ(Tvcheck({"watch", "run", "--interval", "0"}).exitCode, 0);
  EXPECT_THAT(Tvcheck({"watch", "list"}).out,
              ::testing::HasSubstr("更新至：第20集"));
  EXPECT_THAT(Tvcheck({"watch", "list"}).out, ::testing::EndsWith("已看完\n"));
}

// Two subjects of one name, and an entry of that name pinned to a third:
// three entries, each pinned to its own subject.
TEST_F(ImportNumbersTest, SubjectsOfOneNameNeverShareAnEntry) {
  StandInSubject first = Half(810003, "同名剧", 1);
  StandInSubject second = Half(810004, "同名剧", 1);
  StandInSubject third = Half(810005, "同名剧", 1);
  second.name = "Same Name";
  third.name = "同名剧";  // its name is taken as well
  bangumi_.SetSubjects({first, second, third});
  bangumi_.SetUsers({StandInUser{"fan",
                                 {{.subjectId = 810003, .epStatus = 2},
                                  {.subjectId = 810004, .epStatus = 5},
                                  {.subjectId = 810005, .epStatus = 0}}}});
  WriteList({QJsonObject{{"title", "同名剧"}, {"subjectId", 810001}}});

  const ProgramRun run = Import();
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_THAT(Lines(run.out),
              ElementsAre("已加入：Half", "已加入：Same Name",
                          "已加入：同名剧（810005）",
                          "共 3 部：新加入 3 部，已在列表中 0 部"));
  std::vector<std::string> stored;
  for (const QJsonValue& value : StoredEntries()) {
    const QJsonObject entry = value.toObject();
    stored.push_back(Text(entry.value("title")) + " " +
                     Text(entry.value("subjectId")) + " " +
                     Text(entry.value("seen")));
  }
  EXPECT_THAT(stored,
              ElementsAre("同名剧 810001 null", "Half 810003 2",
                          "Same Name 810004 5", "同名剧（810005） 810005 0"));

  // Again: each subject finds its own entry.
  const ProgramRun again = Import();
  EXPECT_EQ(Lines(again.out).back(), "共 3 部：新加入 0 部，已在列表中 3 部");
  EXPECT_EQ(StoredEntries().size(), 4);
}

// Episodes that cannot be read fail the whole import: the file is as it was.
TEST_F(ImportNumbersTest, UnreadableEpisodesLeaveTheFileAsItWas) {
  bangumi_.SetSubjects({Half(7, "半季", 13)});
  bangumi_.SetUsers(
      {StandInUser{"fan", {StandInCollected{.subjectId = 7, .epStatus = 8}}}});
  bangumi_.SetQuirks({.episodeStatus = 503});
  WriteList({QJsonObject{{"title", "海贼王"}, {"seen", 3}}});
  const QByteArray before = FileBytes();
  const ProgramRun run = Import();
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_THAT(run.err, ::testing::HasSubstr("HTTP 503"));
  EXPECT_EQ(FileBytes(), before);
}

// A user name keeps RFC 3986's unreserved characters in the path.
TEST_F(ImportNumbersTest, AUserNameKeepsItsUnreservedCharacters) {
  bangumi_.SetUsers({StandInUser{"heldout_fan~1", {}}});
  ASSERT_EQ(Tvcheck({"watch", "import", "--bangumi", "heldout_fan~1"}).exitCode,
            0);
  EXPECT_EQ(BangumiRequestsFrom(0).at(0),
            "GET /v0/users/heldout_fan~1/collections?subject_type=2&type=3&"
            "limit=50&offset=0");
}

}  // namespace
}  // namespace tvcheck
