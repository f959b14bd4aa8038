// The next season through the real program: a run that finds a pinned
// series finished asks Bangumi for its relations; a sequel found is listed,
// in text and JSON, and never asked for again; while none is found the
// relations are asked again only a week after the last ask, by the date in
// China; a failed ask changes nothing the run says or records and is made
// again by the next run.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "tests/cli/bangumi_cli_fixture.h"

namespace tvcheck {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using testing::Lines;
using testing::ProgramRun;
using testing::StandInRelation;
using testing::StandInSubject;
using testing::Text;
using namespace std::chrono;

constexpr char kRelations[] = "GET /v0/subjects/8/subjects";

// 第一季 (8), finished before the test's day unless airing; its relations
// as given; the subjects they name.
std::vector<StandInSubject> Subjects(std::vector<StandInRelation> relations,
                                     bool airing = false) {
  StandInSubject first = testing::StandInSeries(
      8, "第一季", "S1", airing ? 24 : 12, 12, 2026y / August / 1);
  first.relations = std::move(relations);
  return {first,
          {.id = 9, .name = "Season 2", .nameCn = "第二季", .eps = 12},
          {.id = 7, .name = "Prologue", .nameCn = "序章", .eps = 1},
          {.id = 20, .type = 1, .name = "Novel 2", .nameCn = "小说续篇"},
          {.id = 21, .type = 6, .name = "Live", .nameCn = "", .eps = 10}};
}

class SequelTest : public testing::CliWithBothSources {
 protected:
  void SetUp() override {
    CliWithBothSources::SetUp();
    WriteList({QJsonObject{{"title", "甲"}, {"subjectId", 8}}});
  }

  // A run on the day that many days after the test's; whether it asked
  // for the relations.
  bool RunAsksRelations(int daysLater = 0) {
    today_ =
        testing::DateText(sys_days(2026y / December / 13) + days(daysLater));
    const std::size_t before = bangumi_.Requests().size();
    const ProgramRun run = Tvcheck({"watch", "run", "--interval", "0"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> asked = BangumiRequestsFrom(before);
    return std::count(asked.begin(), asked.end(), kRelations) > 0;
  }

  QJsonObject ListedJson() const {
    const ProgramRun list = Tvcheck({"watch", "list", "--json"});
    EXPECT_EQ(list.exitCode, 0) << list.err;
    return QJsonDocument::fromJson(QByteArray::fromStdString(list.out))
        .object();
  }
};

struct SequelRow {
  const char* name;
  std::vector<StandInRelation> relations;
  bool airing;
  // "" when no sequel is to be listed.
  std::string listed;
  std::string json;
  // Whether runs on the test's day, again on it, 6, 7 and 8 days later ask
  // for the relations.
  std::vector<bool> asks;
};

class SequelTableTest : public SequelTest,
                        public ::testing::WithParamInterface<SequelRow> {};

TEST_P(SequelTableTest, ListedAndAskedAsTheRelationsSay) {
  const SequelRow& row = GetParam();
  bangumi_.SetSubjects(Subjects(row.relations, row.airing));
  std::vector<bool> asks;
  for (const int day : {0, 0, 6, 7, 8}) asks.push_back(RunAsksRelations(day));
  EXPECT_EQ(asks, row.asks);

  const ProgramRun list = Tvcheck({"watch", "list"});
  EXPECT_EQ(Lines(list.out).size(), 1u) << list.out;
  if (row.listed.empty()) {
    EXPECT_THAT(list.out, ::testing::Not(HasSubstr("续集")));
  } else {
    EXPECT_THAT(list.out, EndsWith("\t" + row.listed + "\n"));
  }
  EXPECT_EQ(Text(ListedJson().value("sequel")), row.json);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SequelTableTest,
    ::testing::Values(
        SequelRow{"ASequel",
                  {{7, "前传"}, {9, "续集"}, {21, "续集"}},
                  false,
                  "续集：《第二季》 https://bgm.tv/subject/9",
                  R"({"id":9,"name":"Season 2","name_cn":"第二季",)"
                  R"("url":"https://bgm.tv/subject/9"})",
                  {true, false, false, false, false}},
        SequelRow{"ALiveActionSequelWithoutAChineseName",
                  {{20, "续集"}, {21, "续集"}},
                  false,
                  "续集：《Live》 https://bgm.tv/subject/21",
                  R"({"id":21,"name":"Live","name_cn":"",)"
                  R"("url":"https://bgm.tv/subject/21"})",
                  {true, false, false, false, false}},
        SequelRow{"NoRelations",
                  {},
                  false,
                  "",
                  "null",
                  {true, false, false, true, false}},
        SequelRow{"OnlyOtherRelations",
                  {{7, "前传"}, {20, "续集"}, {21, "番外篇"}},
                  false,
                  "",
                  "null",
                  {true, false, false, true, false}},
        SequelRow{"StillAiring",
                  {{9, "续集"}},
                  true,
                  "",
                  "null",
                  {false, false, false, false, false}}),
    [](const auto& row) { return std::string(row.param.name); });

// A sequel announced later is found by the first ask a week on, and the
// README's way to follow it from the command line pins it.
TEST_F(SequelTest, ASequelAnnouncedLaterIsFoundAWeekOn) {
  bangumi_.SetSubjects(Subjects({}));
  ASSERT_TRUE(RunAsksRelations(0));
  bangumi_.SetSubjects(Subjects({{9, "续集"}}));
  EXPECT_FALSE(RunAsksRelations(3));
  EXPECT_EQ(Text(ListedJson().value("sequel")), "null");
  EXPECT_TRUE(RunAsksRelations(7));
  EXPECT_EQ(Text(ListedJson().value("sequel").toObject().value("id")), "9");
  const QJsonObject stored = StoredEntries().at(0).toObject();
  EXPECT_EQ(Text(stored.value("relations")),
            R"({"asked":"2026-12-20","notified":false,"sequel":{"id":9,)"
            R"("name":"Season 2","name_cn":"第二季"},"subjectId":8})");

  const ProgramRun pin = Tvcheck({"watch", "pin", "第二季", "9"});
  EXPECT_EQ(pin.exitCode, 0) << pin.err;
  EXPECT_EQ(Text(StoredEntries().at(1).toObject().value("subjectId")), "9");
}

// The first answer for a title, found by searching, pins it and asks for
// the relations in the same run.
TEST_F(SequelTest, TheRunThatFirstFindsItFinishedAsks) {
  WriteList({QJsonObject{{"title", "第一季"}}});
  bangumi_.SetSubjects(Subjects({{9, "续集"}}));
  ASSERT_TRUE(RunAsksRelations(0));
  const QJsonObject listed = ListedJson();
  EXPECT_EQ(Text(listed.value("subjectId")), "8");
  EXPECT_EQ(Text(listed.value("sequel").toObject().value("name_cn")), "第二季");
}

// Bangumi failing to answer for the relations (an error status, an answer
// that cannot be read, no answer at all) is no failure of the run: it says
// and records what it would have, exits as it would have, and the next run
// asks again.
TEST_F(SequelTest, AFailedAskChangesNothingAndIsMadeAgain) {
  bangumi_.SetSubjects(Subjects({{9, "续集"}}));
  for (const testing::StandInQuirks& quirks :
       {testing::StandInQuirks{.relationsStatus = 503},
        testing::StandInQuirks{.relationsBodies = {{8, R"({"data":[]})"}}},
        testing::StandInQuirks{.relationsBodies = {{8, "<html>"}}}}) {
    WriteList({QJsonObject{{"title", "甲"}, {"subjectId", 8}}});
    bangumi_.SetQuirks(quirks);
    const std::size_t before = bangumi_.Requests().size();
    const ProgramRun run = Tvcheck({"watch", "run", "--interval", "0"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "甲\t已完结：全12集\t首次检测\n");
    EXPECT_THAT(BangumiRequestsFrom(before),
                ::testing::Contains(std::string(kRelations)));
    const QJsonObject stored = StoredEntries().at(0).toObject();
    EXPECT_EQ(Text(stored.value("outcome")), "finished");
    EXPECT_EQ(Text(stored.value("relations")), "null");

    bangumi_.SetQuirks({});
    ASSERT_TRUE(RunAsksRelations(0));
    EXPECT_EQ(Text(ListedJson().value("sequel").toObject().value("id")), "9");
  }
}

}  // namespace
}  // namespace tvcheck
