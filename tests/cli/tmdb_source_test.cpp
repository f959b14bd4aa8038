// TMDB as the third source, through the real program against the loopback
// search service, the Bangumi stand-in and the TMDB stand-in: the order the
// sources are asked in with and without a key, what TMDB's answer, its not
// knowing and its failures give, pins to TMDB series and a run that asks a
// pinned entry's source alone.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "tests/cli/tmdb_cli_fixture.h"

namespace tvcheck {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::Lines;
using testing::ProgramRun;
using testing::Text;
using testing::TmdbSeries;

constexpr char kLychee[] = "长安的荔枝";
constexpr char kLycheeDetails[] = "GET /3/tv/219246?language=zh-CN";
constexpr char kLoginNeeded[] = "未登录 TMDB：先运行 tvcheck login tmdb";

QJsonObject Json(const std::string& line) {
  return QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
}

// "search:unknown bangumi:unknown tmdb:answered" from a result's JSON.
std::string SourcesOf(const QJsonObject& object) {
  std::string text;
  for (const QJsonValue& value : object.value("sources").toArray()) {
    const QJsonObject source = value.toObject();
    if (!text.empty()) text += " ";
    text += Text(source.value("source")) + ":" + Text(source.value("outcome"));
  }
  return text;
}

std::string Setting(const std::string& sources) {
  return "[check]\nsources=" + sources + "\n";
}

class TmdbSourceTest : public testing::CliWithTmdb {};

// Neither the page nor Bangumi knows the drama; TMDB, asked last by
// default, answers with its series, the next episode and its date.
TEST_F(TmdbSourceTest, DefaultOrderEndsWithTmdbWhenThereIsAKey) {
  const ProgramRun text = Tvcheck({"check", kLychee});
  EXPECT_EQ(text.exitCode, 0) << text.err;
  EXPECT_EQ(text.out, std::string(kLychee) + "\t更新至：第24集\n");

  const ProgramRun json = Tvcheck({"check", "--json", kLychee});
  ASSERT_EQ(json.exitCode, 0) << json.err;
  const QJsonObject object = Json(json.out);
  EXPECT_EQ(SourcesOf(object), "search:unknown bangumi:unknown tmdb:answered");
  EXPECT_EQ(Text(object.value("source")), "tmdb");
  EXPECT_EQ(Text(object.value("subject")),
            R"({"id":219246,"name":"长安的荔枝","name_cn":"长安的荔枝",)"
            R"("url":"https://www.themoviedb.org/tv/219246"})");
  EXPECT_EQ(Text(object.value("nextEpisode")), "第25集");
  EXPECT_EQ(Text(object.value("nextAirDate")), "2026-12-14");
  EXPECT_EQ(Text(object.value("episode")), "第24集");
  // The search with the key as a token, then the series' details.
  const std::vector<testing::StandInRequest> requests = tmdb_.Requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[1].method + " " + requests[1].target, kLycheeDetails);
  for (const auto& request : requests) {
    EXPECT_EQ(request.Header("Authorization"), "Bearer " + tmdb_.Keys().token);
  }
}

// Without a key TMDB is left out, silently: not a failure.
TEST_F(TmdbSourceTest, WithoutAKeyTmdbIsLeftOutSilently) {
  withKey_ = false;
  const ProgramRun run = Tvcheck({"check", "--json", kLychee});
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(SourcesOf(Json(run.out)), "search:unknown bangumi:unknown");
  EXPECT_THAT(tmdb_.Requests(), IsEmpty());
}

TEST_F(TmdbSourceTest, SettingsPutTmdbFirst) {
  WriteSettings(Setting("tmdb,search"));
  const ProgramRun run = Tvcheck({"check", "--json", kLychee});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(SourcesOf(Json(run.out)), "tmdb:answered");
  EXPECT_EQ(search_.RequestCount(), 0);
  EXPECT_THAT(BangumiRequestsFrom(0), IsEmpty());
}

// Asked alone without a key: a usage error before any request.
TEST_F(TmdbSourceTest, TmdbAloneWithoutAKeyIsAUsageError) {
  const ProgramRun withKey = Tvcheck({"check", "--source", "tmdb", kLychee});
  EXPECT_EQ(withKey.exitCode, 0) << withKey.err;
  withKey_ = false;
  const std::size_t asked = tmdb_.Requests().size();
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"check", "--source", "tmdb", kLychee},
        std::vector<std::string>{"check", kLychee},
        std::vector<std::string>{"watch", "run"},
        std::vector<std::string>{"watch", "pin", kLychee, "tmdb:219246"}}) {
    if (args[0] == "check" && args.size() == 2) WriteSettings(Setting("tmdb"));
    const ProgramRun run = Tvcheck(args);
    EXPECT_EQ(run.exitCode, 64) << args[0] << " " << args[1] << run.err;
    EXPECT_EQ(run.err, "tvcheck: " + std::string(kLoginNeeded) + "\n")
        << args[1];
  }
  EXPECT_EQ(tmdb_.Requests().size(), asked);
  EXPECT_EQ(search_.RequestCount(), 0);
}

// TMDB does not know the title: exit 1, and the series it found offered
// with their first year (none for a series without a date).
TEST_F(TmdbSourceTest, UnknownTitleOffersTmdbCandidates) {
  tmdb_.SetSeries({{.id = 1,
                    .name = "狂飙突进",
                    .originalName = "Kuang Biao Tu Jin",
                    .firstAirDate = "2023-01-14"},
                   {.id = 2, .name = "狂飙之后", .originalName = "狂飙之后"}});
  const ProgramRun run = Tvcheck({"check", "狂飙"});
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_EQ(
      run.out,
      "狂飙\t请输入正确的电视剧/动漫名 TMDB 中相近的条目：《狂飙突进》（2023）"
      " https://www.themoviedb.org/tv/1、《狂飙之后》 "
      "https://www.themoviedb.org/tv/2\n");
  const ProgramRun json = Tvcheck({"check", "--json", "狂飙"});
  const QJsonArray sources = Json(json.out).value("sources").toArray();
  ASSERT_EQ(sources.size(), 3);
  EXPECT_EQ(Text(sources[2].toObject().value("candidates")),
            R"([{"id":1,"name":"Kuang Biao Tu Jin","name_cn":"狂飙突进",)"
            R"("url":"https://www.themoviedb.org/tv/1"},)"
            R"({"id":2,"name":"狂飙之后","name_cn":"狂飙之后",)"
            R"("url":"https://www.themoviedb.org/tv/2"}])");
}

// A failing TMDB after two that do not know: exit 2, a line naming the
// cause, and a watch run keeps the stored result.
TEST_F(TmdbSourceTest, FailingTmdbKeepsTheStoredResult) {
  ASSERT_EQ(Tvcheck({"watch", "add", kLychee}).exitCode, 0);
  ASSERT_EQ(Tvcheck({"watch", "run", "--interval", "0"}).exitCode, 0);
  const QJsonArray before = StoredEntries();
  tmdb_.SetQuirks({.everyStatus = 500});
  // Unpinned, so that the search and Bangumi are asked first again.
  ASSERT_EQ(Tvcheck({"watch", "unpin", kLychee}).exitCode, 0);
  const ProgramRun run = Tvcheck({"watch", "run", "--interval", "0"});
  EXPECT_EQ(run.exitCode, 2) << run.err;
  EXPECT_THAT(run.out, HasSubstr("TMDB 未能检测：返回错误（HTTP 500）"));
  EXPECT_EQ(Text(StoredEntries()[0].toObject().value("episode")), "第24集");
  EXPECT_EQ(Text(StoredEntries()[0].toObject().value("lastChecked")),
            Text(before[0].toObject().value("lastChecked")));
}

// A key TMDB refuses in a run says to log in again.
TEST_F(TmdbSourceTest, RefusedKeyInARunSaysToLogInAgain) {
  std::map<std::string, std::string> env = Env();
  env["TVCHECK_TMDB_TOKEN"] = "not-the-token";
  const ProgramRun run = testing::RunProgramWith({"check", kLychee}, env);
  EXPECT_EQ(run.exitCode, 2) << run.err;
  EXPECT_THAT(run.out,
              HasSubstr("TMDB 未能检测：密钥无效（HTTP 401），请重新运行 "
                        "tvcheck login tmdb"));
  EXPECT_THAT(run.out + run.err, ::testing::Not(HasSubstr("not-the-token")));
}

// The search asks for a verification; TMDB still answers.
TEST_F(TmdbSourceTest, BlockedSearchAndTmdbAnswers) {
  search_.SetResponses({testing::Utf8Page(
      "<html><head><title>百度安全验证</title></head></html>")});
  const ProgramRun run = Tvcheck({"check", "--json", kLychee});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(SourcesOf(Json(run.out)),
            "search:blocked bangumi:unknown tmdb:answered");
}

// The first TMDB answer pins the entry; the next run asks TMDB alone, for
// that series alone.
TEST_F(TmdbSourceTest, FirstTmdbAnswerPinsAndPinnedEntriesAskTmdbAlone) {
  ASSERT_EQ(Tvcheck({"watch", "add", kLychee}).exitCode, 0);
  const ProgramRun first = Tvcheck({"watch", "run", "--interval", "0"});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  EXPECT_EQ(Text(StoredEntries()[0].toObject().value("tmdbId")), "219246");
  EXPECT_EQ(Text(StoredEntries()[0].toObject().value("source")), "tmdb");

  const int searched = search_.RequestCount();
  const std::size_t bangumi = bangumi_.Requests().size();
  const std::size_t tmdb = tmdb_.Requests().size();
  const ProgramRun second = Tvcheck({"watch", "run", "--interval", "0"});
  EXPECT_EQ(second.exitCode, 0) << second.err;
  EXPECT_EQ(search_.RequestCount(), searched);
  EXPECT_EQ(bangumi_.Requests().size(), bangumi);
  EXPECT_THAT(TmdbRequestsFrom(tmdb), ElementsAre(kLycheeDetails));

  const ProgramRun list = Tvcheck({"watch", "list", "--json"});
  EXPECT_EQ(Text(Json(list.out).value("tmdbId")), "219246");
  EXPECT_EQ(Text(Json(list.out).value("subjectId")), "null");

  // Where the user is, counted on TMDB's numbers.
  ASSERT_EQ(Tvcheck({"watch", "seen", kLychee, "20"}).exitCode, 0);
  EXPECT_THAT(Tvcheck({"watch", "list"}).out, HasSubstr("未看 4 集"));
  ASSERT_EQ(Tvcheck({"watch", "seen", kLychee}).exitCode, 0);
  EXPECT_THAT(Tvcheck({"watch", "list"}).out, HasSubstr("已看完"));
}

TEST_F(TmdbSourceTest, PinByEveryFormAndAcrossSources) {
  for (const std::string reference :
       {"tmdb:219246", "https://www.themoviedb.org/tv/219246",
        "https://www.themoviedb.org/tv/"
        "219246-chang-an-de-li-zhi?language=zh-CN"}) {
    const ProgramRun run = Tvcheck({"watch", "pin", "荔枝", reference});
    EXPECT_EQ(run.exitCode, 0) << reference << run.err;
    EXPECT_THAT(run.out, HasSubstr("已关联 TMDB 剧集：荔枝 → 《长安的荔枝》 "
                                   "https://www.themoviedb.org/tv/219246"));
    EXPECT_EQ(Text(StoredEntries()[0].toObject().value("tmdbId")), "219246");
  }
  // A Bangumi pin replaces TMDB's, and the other way round.
  bangumi_.SetSubjects({testing::StandInSeries(
      77, "长安的荔枝", "長安のライチ", 12, 3,
      std::chrono::sys_days(std::chrono::year(2026) / 12 / 1))});
  ASSERT_EQ(Tvcheck({"watch", "pin", "荔枝", "77"}).exitCode, 0);
  EXPECT_EQ(Text(StoredEntries()[0].toObject().value("subjectId")), "77");
  EXPECT_EQ(Text(StoredEntries()[0].toObject().value("tmdbId")), "null");
  ASSERT_EQ(Tvcheck({"watch", "pin", "荔枝", "tmdb:219246"}).exitCode, 0);
  EXPECT_EQ(Text(StoredEntries()[0].toObject().value("subjectId")), "null");
  EXPECT_EQ(Text(StoredEntries()[0].toObject().value("tmdbId")), "219246");

  // A series TMDB does not have: exit 1, the file as it was.
  const QJsonArray before = StoredEntries();
  const ProgramRun missing = Tvcheck({"watch", "pin", "荔枝", "tmdb:404404"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.err, "tvcheck: TMDB 上没有剧集 404404\n");
  EXPECT_EQ(StoredEntries(), before);
  // TMDB failing: exit 2, the file as it was.
  tmdb_.SetQuirks({.everyStatus = 503});
  const ProgramRun failing = Tvcheck({"watch", "pin", "荔枝", "tmdb:219246"});
  EXPECT_EQ(failing.exitCode, 2);
  EXPECT_THAT(failing.err, HasSubstr("HTTP 503"));
  EXPECT_EQ(StoredEntries(), before);
  // Unpinned from TMDB as from Bangumi.
  EXPECT_EQ(Tvcheck({"watch", "unpin", "荔枝"}).out, "已取消关联：荔枝\n");
  EXPECT_EQ(Text(StoredEntries()[0].toObject().value("tmdbId")), "null");
}

// An entry pinned to TMDB after its key is gone asks nothing else: its
// check fails saying to log in, and the stored result and the pin stay.
TEST_F(TmdbSourceTest, PinnedEntryWithoutAKeySaysToLogIn) {
  ASSERT_EQ(Tvcheck({"watch", "add", kLychee}).exitCode, 0);
  ASSERT_EQ(Tvcheck({"watch", "run", "--interval", "0"}).exitCode, 0);
  withKey_ = false;
  const int searched = search_.RequestCount();
  const std::size_t asked = tmdb_.Requests().size();
  const ProgramRun run = Tvcheck({"watch", "run", "--interval", "0"});
  EXPECT_EQ(run.exitCode, 2) << run.err;
  EXPECT_EQ(run.out, std::string(kLychee) + "\t" + kLoginNeeded + "\n");
  EXPECT_EQ(search_.RequestCount(), searched);
  EXPECT_EQ(tmdb_.Requests().size(), asked);
  const QJsonObject stored = StoredEntries()[0].toObject();
  EXPECT_EQ(Text(stored.value("tmdbId")), "219246");
  EXPECT_EQ(Text(stored.value("episode")), "第24集");
}

// A pinned series TMDB no longer has is a failure of that source: the
// stored result and the pin stay.
TEST_F(TmdbSourceTest, PinnedSeriesAnswered404KeepsResultAndPin) {
  ASSERT_EQ(Tvcheck({"watch", "add", kLychee}).exitCode, 0);
  ASSERT_EQ(Tvcheck({"watch", "run", "--interval", "0"}).exitCode, 0);
  tmdb_.SetSeries({});
  const ProgramRun run = Tvcheck({"watch", "run", "--interval", "0"});
  EXPECT_EQ(run.exitCode, 2) << run.err;
  EXPECT_THAT(run.out, HasSubstr("HTTP 404"));
  const QJsonObject stored = StoredEntries()[0].toObject();
  EXPECT_EQ(Text(stored.value("tmdbId")), "219246");
  EXPECT_EQ(Text(stored.value("episode")), "第24集");
}

// A pin to TMDB made while a run waits on the Bangumi subject the entry was
// pinned to stands: the run's result, the old pin's, is not recorded.
TEST_F(TmdbSourceTest, APinToTmdbMadeDuringARunStands) {
  using namespace std::chrono;
  bangumi_.SetSubjects({testing::StandInSeries(400602, "荔枝", "Lychee", 12, 3,
                                               2026y / November / 29)});
  WriteList({QJsonObject{{"title", "荔枝"},
                         {"outcome", "airing"},
                         {"status", "更新至："},
                         {"episode", "第1集"},
                         {"source", "bangumi"},
                         {"numbering", "sort"},
                         {"subjectId", 400602}}});
  bangumi_.HoldEpisodes();
  auto run = std::async(std::launch::async, [this] {
    return Tvcheck({"watch", "run", "--interval", "0"});
  });
  ASSERT_TRUE(bangumi_.WaitForHeld(1, seconds(30)));
  const ProgramRun pinned = Tvcheck({"watch", "pin", "荔枝", "tmdb:219246"});
  EXPECT_EQ(pinned.exitCode, 0) << pinned.err;
  bangumi_.ReleaseEpisodes();
  const ProgramRun held = run.get();
  EXPECT_EQ(held.out, "荔枝\t未记录：检测期间关联已改变\n");
  QJsonObject stored = StoredEntries()[0].toObject();
  EXPECT_EQ(Text(stored.value("tmdbId")), "219246");
  EXPECT_EQ(Text(stored.value("subjectId")), "null");
  EXPECT_EQ(Text(stored.value("episode")), "第1集");

  // The next run asks TMDB alone and records its answer.
  const std::size_t bangumiAsked = bangumi_.Requests().size();
  EXPECT_EQ(Tvcheck({"watch", "run", "--interval", "0"}).exitCode, 0);
  EXPECT_EQ(bangumi_.Requests().size(), bangumiAsked);
  stored = StoredEntries()[0].toObject();
  EXPECT_EQ(Text(stored.value("episode")), "第24集");
  EXPECT_EQ(Text(stored.value("source")), "tmdb");
}

}  // namespace
}  // namespace tvcheck
