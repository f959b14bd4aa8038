// watch import --bangumi through the real program against the Bangumi
// stand-in: the user's 在看 anime and live action, every page, merged into
// the watch list (new entries pinned with what was seen, entries already
// there by pin or by title kept), and any failure leaving the file as it
// was, byte for byte.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <chrono>
#include <string>
#include <vector>

#include "tests/cli/bangumi_cli_fixture.h"

namespace tvcheck {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using testing::Lines;
using testing::ProgramRun;
using testing::StandInCollected;
using testing::StandInQuirks;
using testing::StandInSubject;
using testing::StandInUser;
using testing::Text;

// Anime 1001..1055 (a page holds 50), a live action series without a
// Chinese name, and in the collection also a subject the server cannot load
// (its page holds one fewer), one watched privately and one only wished for.
constexpr int kAnime = 55;
constexpr long long kFirstAnime = 1001;
constexpr long long kDrama = 2001;
constexpr long long kUnloadable = 3001;

std::string AnimeTitle(long long id) { return "番剧" + std::to_string(id); }

// Every subject has aired episodes numbered from 1, enough for what the
// collection says was watched, so that a count is its number.
std::vector<StandInSubject> Subjects() {
  using namespace std::chrono;
  std::vector<StandInSubject> subjects;
  for (long long id = kFirstAnime; id < kFirstAnime + kAnime; ++id) {
    subjects.push_back(testing::StandInSeries(id, AnimeTitle(id), "Anime", 60,
                                              60, 2020y / January / 1));
  }
  StandInSubject drama =
      testing::StandInSeries(kDrama, "", "Drama\tX", 6, 6, 2020y / May / 1);
  drama.type = 6;
  subjects.push_back(drama);
  return subjects;
}

// Subjects of the collection with episodes marked watched, whose episodes
// an import reads: 1002..1055 and the drama.
constexpr int kWatchedSubjects = kAnime - 1 + 1;

StandInUser Watcher() {
  StandInUser user{.username = "追番 人"};
  for (long long id = kFirstAnime; id < kFirstAnime + kAnime; ++id) {
    user.collection.push_back(
        {.subjectId = id, .epStatus = static_cast<int>(id - kFirstAnime)});
    if (id == kFirstAnime + 1)
      user.collection.push_back({.subjectId = kUnloadable});
  }
  user.collection.push_back(
      {.subjectId = kDrama, .subjectType = 6, .epStatus = 4});
  user.collection.push_back({.subjectId = kFirstAnime + 60, .isPrivate = true});
  user.collection.push_back({.subjectId = kFirstAnime + 61, .type = 1});
  return user;
}

class WatchImportTest : public testing::CliWithBothSources {
 protected:
  void SetUp() override {
    CliWithBothSources::SetUp();
    bangumi_.SetSubjects(Subjects());
    bangumi_.SetUsers({Watcher()});
  }

  QByteArray FileBytes() const {
    QFile file(ListPath());
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
  }

  // The stored entry with the title; an empty object when there is none.
  QJsonObject Entry(const std::string& title) const {
    for (const QJsonValue& value : StoredEntries()) {
      if (Text(value.toObject().value("title")) == title) {
        return value.toObject();
      }
    }
    return {};
  }
};

TEST_F(WatchImportTest, AddsEveryPageOfBothTypesAndKeepsWhatIsThere) {
  // One entry holds a title of the collection, with more seen than it says;
  // another is pinned to a subject of it under a title of its own.
  QJsonObject byTitle{{"title", QString::fromStdString(AnimeTitle(1003))},
                      {"seen", 40}};
  QJsonObject pinned{{"title", "我的叫法"},
                     {"outcome", "airing"},
                     {"status", "更新至："},
                     {"episode", "第6集"},
                     {"source", "bangumi"},
                     {"subjectId", static_cast<qint64>(kFirstAnime + 9)},
                     {"seen", 2}};
  WriteList({byTitle, pinned});

  const ProgramRun run = Tvcheck({"watch", "import", "--bangumi", "追番 人"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");

  std::vector<std::string> expected;
  for (long long id = kFirstAnime; id < kFirstAnime + kAnime; ++id) {
    expected.push_back(id == 1003 ? "已在列表中：" + AnimeTitle(id)
                       : id == kFirstAnime + 9 ? "已在列表中：我的叫法"
                                               : "已加入：" + AnimeTitle(id));
  }
  expected.push_back("已加入：Drama X");
  expected.push_back("共 56 部：新加入 54 部，已在列表中 2 部");
  EXPECT_THAT(Lines(run.out), ElementsAreArray(expected));

  const QJsonArray entries = StoredEntries();
  EXPECT_EQ(entries.size(), 56);
  const QJsonObject first = Entry(AnimeTitle(kFirstAnime + 20));
  EXPECT_EQ(Text(first.value("subjectId")), std::to_string(kFirstAnime + 20));
  EXPECT_EQ(Text(first.value("seen")), "20");
  EXPECT_EQ(Text(first.value("outcome")), "null");
  const QJsonObject drama = Entry("Drama X");
  EXPECT_EQ(Text(drama.value("subjectId")), std::to_string(kDrama));
  EXPECT_EQ(Text(drama.value("seen")), "4");
  // Pinned now, and 40 stays above the collection's 2.
  EXPECT_EQ(Text(Entry(AnimeTitle(1003)).value("subjectId")), "1003");
  EXPECT_EQ(Text(Entry(AnimeTitle(1003)).value("seen")), "40");
  // Its result and pin kept, its seen raised from 2 to 9.
  const QJsonObject kept = Entry("我的叫法");
  EXPECT_EQ(Text(kept.value("episode")), "第6集");
  EXPECT_EQ(Text(kept.value("subjectId")), std::to_string(kFirstAnime + 9));
  EXPECT_EQ(Text(kept.value("seen")), "9");

  // Every page asked for, with the user's name encoded in the path; only
  // the collection asked, no check made.
  const std::string path =
      "GET /v0/users/%E8%BF%BD%E7%95%AA%20%E4%BA%BA/"
      "collections?subject_type=";
  const std::vector<std::string> requests = BangumiRequestsFrom(0);
  ASSERT_EQ(requests.size(), 3u + kWatchedSubjects);
  EXPECT_THAT(std::vector(requests.begin(), requests.begin() + 3),
              ElementsAre(path + "2&type=3&limit=50&offset=0",
                          path + "2&type=3&limit=50&offset=50",
                          path + "6&type=3&limit=50&offset=0"));
  // Then the episodes of each subject with some watched, to number them.
  EXPECT_EQ(requests[3],
            "GET /v0/episodes?subject_id=1002&type=0&limit=100&offset=0");
  EXPECT_EQ(requests.back(),
            "GET /v0/episodes?subject_id=2001&type=0&limit=100&offset=0");
  for (const auto& request : bangumi_.Requests()) {
    EXPECT_THAT(request.Header("User-Agent"),
                ::testing::StartsWith("tvcheck/"));
  }

  // A second import finds everything there and changes nothing.
  const QByteArray before = FileBytes();
  const ProgramRun again = Tvcheck({"watch", "import", "--bangumi=追番 人"});
  EXPECT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(Lines(again.out).back(), "共 56 部：新加入 0 部，已在列表中 56 部");
  EXPECT_EQ(FileBytes(), before);
}

struct FailureCase {
  const char* name;
  std::string user;
  StandInQuirks quirks;
  std::string said;  // stderr, whole or in part
};

class WatchImportFailureTest
    : public WatchImportTest,
      public ::testing::WithParamInterface<FailureCase> {};

TEST_P(WatchImportFailureTest, LeavesTheFileAsItWas) {
  const FailureCase& row = GetParam();
  bangumi_.SetQuirks(row.quirks);
  WriteList({QJsonObject{{"title", "海贼王"}, {"seen", 3}}});
  const QByteArray before = FileBytes();

  const ProgramRun run = Tvcheck({"watch", "import", "--bangumi", row.user});
  EXPECT_EQ(run.exitCode, 2) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_THAT(run.err, HasSubstr(row.said));
  EXPECT_EQ(FileBytes(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WatchImportFailureTest,
    ::testing::Values(FailureCase{"UnknownUser",
                                  "无名\x1b氏",
                                  {},
                                  "tvcheck: Bangumi 上没有用户“无名 氏”\n"},
                      FailureCase{"ServerError",
                                  "追番 人",
                                  {.everyStatus = 503},
                                  "Bangumi 返回错误（HTTP 503）"},
                      // The anime are read whole, then live action's second
                      // page comes back empty before the total claimed.
                      FailureCase{"EmptyPageBeforeTheTotal",
                                  "追番 人",
                                  {.collectionTotal = 51},
                                  "Bangumi 的回答无法读取"},
                      // Every page is the first: asking stops after 100 pages.
                      FailureCase{
                          "ServerIgnoresOffset",
                          "追番 人",
                          {.ignoreOffset = true, .collectionTotal = 1000000},
                          "more than 100 pages"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(WatchImportTest, NoConnectionSaysWhyAndCreatesNoFile) {
  std::map<std::string, std::string> env = Env();
  env["TVCHECK_TEST_BANGUMI_BASE"] = "http://127.0.0.1:9";
  const ProgramRun run =
      testing::RunProgramWith({"watch", "import", "--bangumi", "a"}, env);
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_THAT(run.err, HasSubstr("无法连接到 Bangumi"));
  EXPECT_FALSE(QFile::exists(ListPath()));
}

// The requests follow the rules of every Bangumi request: a busy server
// that names a near time is asked once more.
TEST_F(WatchImportTest, ABusyServerIsAskedOnceMore) {
  bangumi_.SetQuirks({.busyFirst = 1, .retryAfter = "0"});
  const ProgramRun run = Tvcheck({"watch", "import", "--bangumi", "追番 人"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(Lines(run.out).back(), "共 56 部：新加入 56 部，已在列表中 0 部");
  EXPECT_EQ(bangumi_.RequestCount(), 4 + kWatchedSubjects);
}

TEST_F(WatchImportTest, AnUnreadableListIsLeftAsItIs) {
  QDir().mkpath(QFileInfo(ListPath()).path());
  QFile file(ListPath());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("{\"version\": 1, \"entries\": [{\"title\": 3}]}");
  file.close();
  const QByteArray before = FileBytes();
  const ProgramRun run = Tvcheck({"watch", "import", "--bangumi", "追番 人"});
  EXPECT_EQ(run.exitCode, 3) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_THAT(run.err, HasSubstr("无法读取追剧列表"));
  EXPECT_EQ(FileBytes(), before);
}

TEST_F(WatchImportTest, WithoutAUserIsAUsageError) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"watch", "import"},
        {"watch", "import", "--bangumi", ""},
        {"watch", "import", "--bangumi"},
        {"watch", "import", "--bangumi", "a", "extra"}}) {
    const ProgramRun run = Tvcheck(args);
    EXPECT_EQ(run.exitCode, 64) << args.size();
    EXPECT_EQ(bangumi_.RequestCount(), 0);
  }
}

}  // namespace
}  // namespace tvcheck
