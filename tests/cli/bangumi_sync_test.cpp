// A logged-in user's progress and their Bangumi collection, through the
// real program against the Bangumi stand-in: watch seen written back (the
// episodes marked are exactly those aired up to the one seen), a subject
// collected first, a lowered episode left alone, a write Bangumi missed
// kept pending and sent by the next run once, a program killed mid-write
// losing nothing, the collection raising seen and never lowering it, and
// import of the user's own list with its private entries.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <set>
#include <string>
#include <vector>

#include "tests/cli/bangumi_cli_fixture.h"

namespace tvcheck {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using namespace std::chrono;
using testing::ProgramRun;
using testing::Text;

constexpr char kToken[] = "bgm-sync-token-7c1e";
constexpr long long kSubject = 700001;

// The id StandInSeries gives the subject's episode n.
long long EpisodeId(int n) { return kSubject * 10000 + n; }

std::set<long long> EpisodeIds(int first, int last) {
  std::set<long long> ids;
  for (int n = first; n <= last; ++n) ids.insert(EpisodeId(n));
  return ids;
}

class BangumiSyncTest : public testing::CliWithBothSources {
 protected:
  void SetUp() override {
    CliWithBothSources::SetUp();
    // Twelve episodes a week apart from 2026-10-04: by 2026-12-13 eleven
    // have aired, the eleventh that day. A special numbered 1 is never
    // marked.
    testing::StandInSubject series = testing::StandInSeries(
        kSubject, "同步番", "Sync", 12, 12, 2026y / October / 4);
    series.episodes.push_back(
        {.id = 7777, .type = 1, .sort = 1, .airdate = "2026-10-01"});
    bangumi_.SetSubjects(
        {series, testing::StandInSeries(700002, "私藏番", "Hidden", 12, 12,
                                        2026y / October / 4)});
    SetCollection({});
    WriteList({QJsonObject{{"title", "同步番"}, {"subjectId", kSubject}},
               QJsonObject{{"title", "未关联"}}});
  }

  void SetCollection(std::vector<testing::StandInCollected> collection) {
    bangumi_.SetUsers(
        {{.username = "sai",
          .collection = std::move(collection),
          .nickname = "Sai",
          .token = kToken},
         {.username = "other",
          .collection = {{.subjectId = 700002, .epStatus = 1},
                         {.subjectId = kSubject, .isPrivate = true}}}});
  }

  // The program with the user's token, as a login leaves it, logging all
  // it logs.
  ProgramRun LoggedIn(const std::vector<std::string>& args,
                      const std::string& token = kToken) const {
    std::map<std::string, std::string> env = Env();
    env["TVCHECK_BANGUMI_TOKEN"] = token;
    env["QT_LOGGING_RULES"] = "tvcheck.*.debug=true";
    ProgramRun run = testing::RunProgramWith(args, env);
    // Neither said nor logged, whatever happened.
    EXPECT_THAT(run.out + run.err, Not(HasSubstr(token)));
    std::string err;
    for (const std::string& line : testing::Lines(run.err)) {
      if (!line.starts_with("tvcheck.")) err += line + "\n";
    }
    run.err = err;
    return run;
  }

  const testing::StandInUser& Sai() {
    users_ = bangumi_.Users();
    return users_.at(0);
  }
  std::set<long long> Watched() {
    const auto& watched = Sai().watched;
    const auto found = watched.find(kSubject);
    return found == watched.end() ? std::set<long long>{} : found->second;
  }

  // The requests that changed the collection, as "METHOD target body".
  std::vector<std::string> Writes() const {
    std::vector<std::string> writes;
    for (const testing::StandInRequest& request : bangumi_.Requests()) {
      if (request.method == "POST" && request.path != "/v0/search/subjects") {
        writes.push_back("POST " + request.target + " " + request.body);
      } else if (request.method == "PATCH") {
        writes.push_back("PATCH " + request.target + " " + request.body);
      }
    }
    return writes;
  }

  QJsonObject Stored(int index = 0) const {
    return StoredEntries().at(index).toObject();
  }
  QJsonObject Listed(const ProgramRun& list, int index = 0) const {
    const std::vector<std::string> lines = testing::Lines(list.out);
    return QJsonDocument::fromJson(QByteArray::fromStdString(lines.at(
                                       static_cast<std::size_t>(index))))
        .object();
  }

  std::vector<testing::StandInUser> users_;
};

TEST_F(BangumiSyncTest, SeenMarksTheAiredMainEpisodesUpToIt) {
  SetCollection({{.subjectId = kSubject, .epStatus = 2}});
  const ProgramRun seen = LoggedIn({"watch", "seen", "同步番", "5"});
  EXPECT_EQ(seen.exitCode, 0) << seen.err;
  EXPECT_EQ(seen.out, "已记录：同步番 看到第5集；已同步到 Bangumi\n");
  EXPECT_EQ(Watched(), EpisodeIds(1, 5));
  EXPECT_EQ(Sai().collection.at(0).epStatus, 5);
  const std::string ids =
      std::to_string(EpisodeId(1)) + "," + std::to_string(EpisodeId(2)) + "," +
      std::to_string(EpisodeId(3)) + "," + std::to_string(EpisodeId(4)) + "," +
      std::to_string(EpisodeId(5));
  EXPECT_THAT(Writes(), ::testing::ElementsAre(
                            "PATCH /v0/users/-/collections/700001/episodes "
                            "{\"episode_id\":[" +
                            ids + "],\"type\":2}"));
  for (const testing::StandInRequest& request : bangumi_.Requests()) {
    EXPECT_EQ(request.Header("Authorization"), "Bearer " + std::string(kToken))
        << request.target;
  }
  EXPECT_EQ(Text(Stored().value("syncPending")), "null");
  EXPECT_EQ(Text(Listed(LoggedIn({"watch", "list", "--json"})).value("synced")),
            "true");

  // Beyond what has aired: only the aired ones, never the one to come.
  EXPECT_EQ(LoggedIn({"watch", "seen", "同步番", "12"}).exitCode, 0);
  EXPECT_EQ(Watched(), EpisodeIds(1, 11));
}

TEST_F(BangumiSyncTest, ASubjectNotCollectedIsCollectedAsWatchingFirst) {
  const ProgramRun seen = LoggedIn({"watch", "seen", "同步番", "2"});
  EXPECT_EQ(seen.exitCode, 0) << seen.err;
  EXPECT_EQ(seen.out,
            "已记录：同步番 看到第2集；已同步到 Bangumi（已收藏为在看）\n");
  const std::vector<std::string> writes = Writes();
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[0], "POST /v0/users/-/collections/700001 {\"type\":3}");
  EXPECT_THAT(writes[1], ::testing::StartsWith("PATCH "));
  ASSERT_EQ(Sai().collection.size(), 1u);
  EXPECT_EQ(Sai().collection[0].type, 3);
  EXPECT_EQ(Watched(), EpisodeIds(1, 2));
}

TEST_F(BangumiSyncTest, LoweringByHandSendsNothing) {
  SetCollection({{.subjectId = kSubject, .epStatus = 8}});
  ASSERT_EQ(LoggedIn({"watch", "seen", "同步番", "8"}).exitCode, 0);
  const std::size_t before = bangumi_.Requests().size();
  const ProgramRun lowered = LoggedIn({"watch", "seen", "同步番", "3"});
  EXPECT_EQ(lowered.exitCode, 0) << lowered.err;
  EXPECT_EQ(lowered.out, "已记录：同步番 看到第3集；Bangumi 上的记录未改动\n");
  EXPECT_EQ(bangumi_.Requests().size(), before);
  EXPECT_EQ(Text(Stored().value("seen")), "3");
  EXPECT_EQ(Text(Stored().value("syncPending")), "null");

  // The next run raises it again to what Bangumi holds.
  const ProgramRun run = LoggedIn({"watch", "run", "--interval", "0"});
  EXPECT_THAT(run.err,
              HasSubstr("tvcheck: 按 Bangumi 的记录：同步番 看到第8集\n"));
  EXPECT_EQ(Text(Stored().value("seen")), "8");
}

TEST_F(BangumiSyncTest, AWriteBangumiMissedIsSentByTheNextRunOnce) {
  SetCollection({{.subjectId = kSubject}});
  bangumi_.SetQuirks({.everyStatus = 503});
  const ProgramRun failed = LoggedIn({"watch", "seen", "同步番", "6"});
  EXPECT_EQ(failed.exitCode, 2);
  EXPECT_EQ(failed.out,
            "已记录：同步番 看到第6集；Bangumi 未同步：返回错误（HTTP 503）\n");
  EXPECT_EQ(Text(Stored().value("seen")), "6");
  EXPECT_EQ(Text(Stored().value("syncPending")), "6");
  bangumi_.SetQuirks({});
  EXPECT_EQ(Text(Listed(LoggedIn({"watch", "list", "--json"})).value("synced")),
            "false");
  // Logged out, nothing says it is in step, and nothing is sent.
  EXPECT_EQ(Text(Listed(Tvcheck({"watch", "list", "--json"})).value("synced")),
            "false");
  EXPECT_EQ(
      Text(Listed(Tvcheck({"watch", "list", "--json"}), 1).value("synced")),
      "null");

  const ProgramRun run = LoggedIn({"watch", "run", "--interval", "0"});
  EXPECT_THAT(run.err,
              HasSubstr("tvcheck: 已同步到 Bangumi：同步番 看到第6集\n"));
  EXPECT_EQ(Watched(), EpisodeIds(1, 6));
  EXPECT_EQ(Text(Stored().value("syncPending")), "null");
  EXPECT_EQ(Text(Listed(LoggedIn({"watch", "list", "--json"})).value("synced")),
            "true");

  const std::size_t writes = Writes().size();
  const ProgramRun again = LoggedIn({"watch", "run", "--interval", "0"});
  EXPECT_THAT(again.err, Not(HasSubstr("同步")));
  EXPECT_EQ(Writes().size(), writes);
}

TEST_F(BangumiSyncTest, AFailedRunWriteStaysPendingAndFailsTheRun) {
  SetCollection({{.subjectId = kSubject}});
  WriteList({QJsonObject{{"title", "同步番"},
                         {"subjectId", kSubject},
                         {"seen", 4},
                         {"syncPending", 4}}});
  bangumi_.SetQuirks({.everyStatus = 502});
  const ProgramRun run = LoggedIn({"watch", "run", "--interval", "0"});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_THAT(run.err, HasSubstr("tvcheck: Bangumi 未同步：同步番 看到第4集（"
                                 "返回错误（HTTP 502））\n"));
  EXPECT_EQ(Text(Stored().value("syncPending")), "4");
}

TEST_F(BangumiSyncTest, AProgramKilledMidWriteLeavesItPending) {
  SetCollection({{.subjectId = kSubject}});
  bangumi_.HoldEpisodes();
  std::map<std::string, std::string> env = Env();
  env["TVCHECK_BANGUMI_TOKEN"] = kToken;
  auto killed = std::async(std::launch::async, [env] {
    return testing::RunProgramAt("timeout",
                                 {"-s", "KILL", "3", testing::TestProgram(),
                                  "watch", "seen", "同步番", "7"},
                                 env);
  });
  EXPECT_TRUE(bangumi_.WaitForHeld(1, seconds(30)));
  const ProgramRun run = killed.get();
  bangumi_.ReleaseEpisodes();
  // timeout passes the KILL on to itself.
  EXPECT_TRUE(run.crashed);
  EXPECT_EQ(Text(Stored().value("seen")), "7");
  EXPECT_EQ(Text(Stored().value("syncPending")), "7");
  EXPECT_TRUE(Writes().empty());

  const ProgramRun next = LoggedIn({"watch", "run", "--interval", "0"});
  EXPECT_THAT(next.err,
              HasSubstr("tvcheck: 已同步到 Bangumi：同步番 看到第7集\n"));
  EXPECT_EQ(Watched(), EpisodeIds(1, 7));
}

TEST_F(BangumiSyncTest, ARefusedTokenNamesTheLogin) {
  const ProgramRun seen = LoggedIn({"watch", "seen", "同步番", "3"}, "stale");
  EXPECT_EQ(seen.exitCode, 2);
  EXPECT_EQ(seen.out,
            "已记录：同步番 看到第3集；Bangumi 未同步：拒绝了令牌（HTTP 401），"
            "请重新运行 tvcheck login bangumi\n");

  // A run's checks say so too, and keep what was stored.
  const ProgramRun run = LoggedIn({"watch", "run", "--interval", "0"}, "stale");
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_THAT(run.out, HasSubstr("请重新运行 tvcheck login bangumi"));
  EXPECT_THAT(run.err, HasSubstr("未能读取 Bangumi 上的在看：拒绝了令牌"));
  EXPECT_EQ(Text(Stored().value("seen")), "3");
}

TEST_F(BangumiSyncTest, LoggedOutSeenStaysHere) {
  const ProgramRun seen = Tvcheck({"watch", "seen", "同步番", "4"});
  EXPECT_EQ(seen.exitCode, 0);
  EXPECT_EQ(seen.out, "已记录：同步番 看到第4集\n");
  EXPECT_TRUE(bangumi_.Requests().empty());
  EXPECT_EQ(Text(Stored().value("syncPending")), "null");
  EXPECT_EQ(Text(Listed(Tvcheck({"watch", "list", "--json"})).value("synced")),
            "null");
}

// The collection raises seen to Bangumi's, as an episode number, for the
// entries pinned to its subjects, private ones too; never lowers it.
TEST_F(BangumiSyncTest, ARunRaisesSeenFromTheCollectionNeverLowering) {
  struct Case {
    std::optional<int> seen;
    int epStatus;
    std::string expected;
  };
  for (const Case& c : {Case{std::nullopt, 9, "9"}, Case{3, 9, "9"},
                        Case{11, 9, "11"}, Case{2, 0, "2"}}) {
    SetCollection(
        {{.subjectId = kSubject, .epStatus = c.epStatus, .isPrivate = true}});
    QJsonObject entry{{"title", "同步番"}, {"subjectId", kSubject}};
    if (c.seen) entry["seen"] = *c.seen;
    WriteList({entry});
    const ProgramRun run = LoggedIn({"watch", "run", "--interval", "0"});
    EXPECT_EQ(Text(Stored().value("seen")),
              c.seen || c.epStatus > 0 ? c.expected : "null")
        << c.epStatus << " " << run.err;
  }
  // One collection request a page, with the token's user.
  bool read = false;
  for (const testing::StandInRequest& request : bangumi_.Requests()) {
    read |= request.path == "/v0/users/sai/collections";
  }
  EXPECT_TRUE(read);
}

TEST_F(BangumiSyncTest, ImportLoggedInTakesTheUsersOwnListWithPrivateEntries) {
  SetCollection({{.subjectId = 700002, .epStatus = 3, .isPrivate = true}});
  const ProgramRun mine = LoggedIn({"watch", "import", "--bangumi"});
  EXPECT_EQ(mine.exitCode, 0) << mine.err;
  EXPECT_THAT(mine.out, HasSubstr("已加入：私藏番\n"));

  // Another user's list is still theirs, public entries only.
  WriteList({});
  const ProgramRun theirs = LoggedIn({"watch", "import", "--bangumi", "other"});
  EXPECT_EQ(theirs.exitCode, 0) << theirs.err;
  EXPECT_THAT(theirs.out, HasSubstr("已加入：私藏番\n"));
  EXPECT_THAT(theirs.out, Not(HasSubstr("同步番")));

  const ProgramRun nobody = Tvcheck({"watch", "import", "--bangumi"});
  EXPECT_EQ(nobody.exitCode, 64);
  EXPECT_THAT(nobody.err, HasSubstr("tvcheck login bangumi"));
}

}  // namespace
}  // namespace tvcheck
