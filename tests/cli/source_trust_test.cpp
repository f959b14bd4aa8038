// What the real program says is true, against a loopback search service and
// the Bangumi stand-in, and against real answers of the live Bangumi API:
// what each source said and what the user gets for it, a failed source never
// taken for an unknown title, only the series itself taken for the title,
// Bangumi's own episode numbers, pinning by hand, and notifications for news
// only.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/bangumi_cli_fixture.h"

namespace tvcheck {
namespace {

using namespace std::chrono;
using testing::BangumiStandIn;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::Lines;
using ::testing::Not;
using testing::ProgramRun;
using testing::StandInSeries;
using testing::StandInSubject;
using testing::Text;

constexpr char kTitle[] = "葬送的芙莉莲";
constexpr char kNotFound[] = "请输入正确的电视剧/动漫名";
constexpr char kHtml[] = "text/html; charset=utf-8";
const sys_days kDay = 2026y / December / 13;

// Twelve weekly episodes, the seventh out today (kDay): 更新至：第7集, next
// 第8集 on 2026-12-20.
StandInSubject Frieren() {
  return StandInSeries(400602, kTitle, "葬送のフリーレン", 12, 12,
                       kDay - weeks(6), weeks(1));
}

std::string Card(const std::string& status, const std::string& episode) {
  return testing::Utf8Page(
      testing::PageWithCard(testing::CardSpans(status, episode)));
}
std::string NoCard() { return testing::Utf8Page(testing::PageWithoutCard()); }
std::string SearchError() {
  return testing::HttpResponse(testing::PageWithoutCard(),
                               {std::string("Content-Type: ") + kHtml},
                               "HTTP/1.1 503 Service Unavailable");
}
std::string Verification() {
  return testing::Utf8Page(
      "<html><head><title>百度安全验证</title></head></html>");
}

QJsonObject Json(const std::string& line) {
  return QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
}

// "search:unknown bangumi:failed" from a result's JSON sources.
std::string SourcesOf(const QJsonObject& object) {
  std::string text;
  for (const QJsonValue& value : object.value("sources").toArray()) {
    const QJsonObject source = value.toObject();
    if (!text.empty()) text += " ";
    text += Text(source.value("source")) + ":" + Text(source.value("outcome"));
  }
  return text;
}

// A stored result from an earlier run, as a watch list file holds it.
QJsonObject StoredEntry(const std::string& title, const std::string& episode,
                        const std::string& source) {
  return {{"title", QString::fromStdString(title)},
          {"outcome", "airing"},
          {"status", "更新至："},
          {"episode", QString::fromStdString(episode)},
          {"lastChecked", "2026-12-06T10:00:00Z"},
          {"lastChanged", "2026-12-06T10:00:00Z"},
          {"source", QString::fromStdString(source)},
          {"nextEpisode", "第7集"},
          {"nextAirDate", "2026-12-13"},
          {"numbering", source == "bangumi" ? QJsonValue("sort")
                                            : QJsonValue(QJsonValue::Null)}};
}

class TrustTest : public testing::CliWithBothSources {
 protected:
  std::string Setting(const std::string& sources) {
    return "[check]\nsources=" + sources + "\n";
  }
  // The one entry the file holds.
  QJsonObject Stored() const { return StoredEntries().at(0).toObject(); }
};

enum class Bangumi { kAnswers, kUnknown, kFails };

struct SourceRow {
  const char* name;
  std::string sources;  // the settings file's, or --source's one name
  bool option;          // sources given as check's --source
  std::string search;   // the search's whole response
  Bangumi bangumi;
  int exitCode;
  std::string shown;    // the column after the title; {URL}: the search's
  std::string records;  // "search:unknown bangumi:failed"
  bool recorded;        // a watch run records the result (else keeps 第6集)
  bool news;            // and it is worth a notification
};

class SourceTableTest : public TrustTest,
                        public ::testing::WithParamInterface<SourceRow> {};

TEST_P(SourceTableTest, CheckAndWatchRun) {
  const SourceRow& row = GetParam();
  search_.SetResponses({row.search});
  bangumi_.SetSubjects(row.bangumi == Bangumi::kUnknown
                           ? std::vector<StandInSubject>{}
                           : std::vector<StandInSubject>{Frieren()});
  bangumi_.SetQuirks({.everyStatus = row.bangumi == Bangumi::kFails ? 503 : 0});
  WriteSettings(row.option ? "" : Setting(row.sources));
  std::string shown = row.shown;
  if (const auto at = shown.find("{URL}"); at != std::string::npos) {
    shown.replace(at, 5,
                  search_.Url("/s?wd=") +
                      "%E8%91%AC%E9%80%81%E7%9A%84"
                      "%E8%8A%99%E8%8E%89%E8%8E%B2");
  }

  std::vector<std::string> args = {"check"};
  if (row.option) args.insert(args.end(), {"--source", row.sources});
  std::vector<std::string> textArgs = args;
  textArgs.push_back(kTitle);
  const ProgramRun text = Tvcheck(textArgs);
  EXPECT_EQ(text.exitCode, row.exitCode) << text.err;
  EXPECT_EQ(text.out, std::string(kTitle) + "\t" + shown + "\n");

  args.insert(args.end(), {"--json", kTitle});
  const ProgramRun json = Tvcheck(args);
  EXPECT_EQ(json.exitCode, row.exitCode);
  const QJsonObject object = Json(json.out);
  EXPECT_EQ(SourcesOf(object), row.records);
  // Each source's own message: none with an answer, its text otherwise.
  for (const QJsonValue& value : object.value("sources").toArray()) {
    const QJsonObject source = value.toObject();
    EXPECT_EQ(source.value("message").isNull(),
              source.value("outcome") == "answered")
        << Text(value);
  }

  // The watch list after a run of the same sources.
  if (row.option) WriteSettings(Setting(row.sources));
  WriteList({StoredEntry(kTitle, "第6集", "search")});
  const ProgramRun run = Tvcheck({"watch", "run", "--json", "--interval", "0"});
  EXPECT_EQ(run.exitCode, row.exitCode) << run.err;
  const QJsonObject item = Json(run.out);
  EXPECT_EQ(item.value("news").toBool(), row.news);
  const QJsonObject stored = Stored();
  if (row.recorded) {
    const QDateTime checked = QDateTime::fromString(
        stored.value("lastChecked").toString(), Qt::ISODate);
    EXPECT_LE(std::abs(checked.secsTo(QDateTime::currentDateTimeUtc())), 60)
        << run.out;
  } else {
    EXPECT_EQ(Text(stored.value("episode")), "第6集");
    EXPECT_EQ(Text(stored.value("nextEpisode")), "第7集");
    EXPECT_EQ(Text(stored.value("lastChecked")), "2026-12-06T10:00:00Z");
  }
}

const std::string kBlocked =
    "检测失败：搜索服务要求安全验证，请稍后再试。 {URL}";

INSTANTIATE_TEST_SUITE_P(
    Rows, SourceTableTest,
    ::testing::Values(
        // The default order: the search, then Bangumi.
        SourceRow{"CardAnswers", "search,bangumi", false,
                  Card("更新至", "第7集"), Bangumi::kAnswers, 0,
                  "更新至：第7集", "search:answered", true, true},
        SourceRow{"BangumiAnswers", "search,bangumi", false, NoCard(),
                  Bangumi::kAnswers, 0, "更新至：第7集",
                  "search:unknown bangumi:answered", true, true},
        SourceRow{"NeitherKnows", "search,bangumi", false, NoCard(),
                  Bangumi::kUnknown, 1, kNotFound,
                  "search:unknown bangumi:unknown", true, false},
        SourceRow{
            "BangumiFails", "search,bangumi", false, NoCard(), Bangumi::kFails,
            2,
            std::string(kNotFound) + " Bangumi 未能检测：返回错误（HTTP 503）",
            "search:unknown bangumi:failed", false, false},
        SourceRow{"BothFail", "search,bangumi", false, SearchError(),
                  Bangumi::kFails, 2,
                  "检测失败：搜索服务返回错误（HTTP 503）。 "
                  "Bangumi 未能检测：返回错误（HTTP 503）",
                  "search:failed bangumi:failed", false, false},
        SourceRow{"BlockedAndUnknown", "search,bangumi", false, Verification(),
                  Bangumi::kUnknown, 2, kBlocked,
                  "search:blocked bangumi:unknown", false, false},
        // Bangumi first.
        SourceRow{"BangumiFirstAnswers", "bangumi,search", false, NoCard(),
                  Bangumi::kAnswers, 0, "更新至：第7集", "bangumi:answered",
                  true, true},
        SourceRow{"BangumiFirstUnknownThenCard", "bangumi,search", false,
                  Card("更新至", "第7集"), Bangumi::kUnknown, 0,
                  "更新至：第7集", "bangumi:unknown search:answered", true,
                  true},
        SourceRow{"BangumiFirstFails", "bangumi,search", false, NoCard(),
                  Bangumi::kFails, 2,
                  "检测失败：Bangumi 返回错误（HTTP 503）。",
                  "bangumi:failed search:unknown", false, false},
        SourceRow{"BangumiFirstNeitherKnows", "bangumi,search", false, NoCard(),
                  Bangumi::kUnknown, 1, kNotFound,
                  "bangumi:unknown search:unknown", true, false},
        // One source alone.
        SourceRow{"BangumiAloneAnswers", "bangumi", true,
                  Card("更新至", "第9集"), Bangumi::kAnswers, 0,
                  "更新至：第7集", "bangumi:answered", true, true},
        SourceRow{"BangumiAloneUnknown", "bangumi", true, NoCard(),
                  Bangumi::kUnknown, 1, kNotFound, "bangumi:unknown", true,
                  false},
        SourceRow{"BangumiAloneFails", "bangumi", true, NoCard(),
                  Bangumi::kFails, 2,
                  "检测失败：Bangumi 返回错误（HTTP 503）。", "bangumi:failed",
                  false, false},
        SourceRow{"SearchAloneNoCard", "search", true, NoCard(),
                  Bangumi::kAnswers, 1, kNotFound, "search:unknown", true,
                  false},
        SourceRow{"SearchAloneFails", "search", true, SearchError(),
                  Bangumi::kAnswers, 2,
                  "检测失败：搜索服务返回错误（HTTP 503）。", "search:failed",
                  false, false}),
    [](const auto& row) { return std::string(row.param.name); });

// A Bangumi that cannot be asked for a while leaves the stored result, its
// next episode and the calendar as they were; when it answers again, with
// the same episode, nothing has changed.
TEST_F(TrustTest, AFailedBangumiKeepsTheStoredResultAndItsNextEpisode) {
  search_.SetResponses({NoCard()});
  bangumi_.SetSubjects({StandInSeries(400602, kTitle, "葬送のフリーレン", 12,
                                      12, kDay - weeks(5), weeks(1))});
  QJsonObject entry = StoredEntry(kTitle, "第6集", "bangumi");
  entry["subjectId"] = 400602;
  entry["nextAirDate"] = "2026-12-20";
  WriteList({entry});
  const QJsonObject before = Stored();

  bangumi_.SetQuirks({.everyStatus = 503});
  ProgramRun run = Tvcheck({"watch", "run", "--json", "--interval", "0"});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(Text(Json(run.out).value("outcome")), "failed");
  EXPECT_FALSE(Json(run.out).value("changed").toBool());
  EXPECT_FALSE(Json(run.out).value("news").toBool());
  EXPECT_EQ(Stored(), before);
  const ProgramRun calendar = Tvcheck({"watch", "calendar"});
  EXPECT_THAT(calendar.out, HasSubstr("第7集"));

  bangumi_.SetQuirks({});
  run = Tvcheck({"watch", "run", "--interval", "0"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, std::string(kTitle) + "\t更新至：第6集\n");
  EXPECT_EQ(Text(Stored().value("lastChanged")), "2026-12-06T10:00:00Z");
}

// When the search is blocked and Bangumi answers a lower number than the
// search gave, the list says so, naming the new source, and nobody is told.
TEST_F(TrustTest, ALowerNumberFromAnotherSourceIsShownNotNotified) {
  search_.SetResponses({Verification()});
  bangumi_.SetSubjects({Frieren()});
  WriteList({StoredEntry(kTitle, "第8集", "search")});
  const ProgramRun run = Tvcheck({"watch", "run", "--json", "--interval", "0"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const QJsonObject item = Json(run.out);
  EXPECT_EQ(Text(item.value("episode")), "第7集");
  EXPECT_FALSE(item.value("news").toBool());
  const ProgramRun text = Tvcheck({"watch", "list"});
  EXPECT_THAT(text.out, HasSubstr("更新至：第7集"));
  WriteList({StoredEntry(kTitle, "第8集", "search")});
  const ProgramRun plain = Tvcheck({"watch", "run", "--interval", "0"});
  EXPECT_EQ(plain.out, std::string(kTitle) +
                           "\t更新至：第7集\t第8集 → 第7集（来源：Bangumi）\n");
}

struct NewsRow {
  const char* name;
  std::optional<QJsonObject> stored;  // none: never checked
  std::string search;                 // the search's answer
  std::string change;
  bool news;
};

class NewsTest : public TrustTest,
                 public ::testing::WithParamInterface<NewsRow> {};

TEST_P(NewsTest, OnlyNewsIsNotified) {
  const NewsRow& row = GetParam();
  search_.SetResponses({row.search});
  bangumi_.SetSubjects({Frieren()});
  WriteList({row.stored.value_or(QJsonObject{{"title", kTitle}})});
  const ProgramRun run = Tvcheck({"watch", "run", "--json", "--interval", "0"});
  ASSERT_EQ(Lines(run.out).size(), 1u) << run.err;
  EXPECT_EQ(Json(run.out).value("news").toBool(), row.news);
  WriteList({row.stored.value_or(QJsonObject{{"title", kTitle}})});
  const ProgramRun plain = Tvcheck({"watch", "run", "--interval", "0"});
  const std::vector<std::string> columns = [&] {
    std::vector<std::string> parts;
    std::stringstream line(Lines(plain.out).at(0));
    for (std::string part; std::getline(line, part, '\t');) {
      parts.push_back(part);
    }
    return parts;
  }();
  EXPECT_EQ(columns.size() > 2 ? columns[2] : "", row.change) << plain.out;
}

QJsonObject WithKey(QJsonObject object, const char* key, QJsonValue value) {
  object[key] = value;
  return object;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, NewsTest,
    ::testing::Values(
        NewsRow{"FirstAnswer", std::nullopt, Card("更新至", "第7集"),
                "首次检测", true},
        NewsRow{"Forward", StoredEntry(kTitle, "第6集", "search"),
                Card("更新至", "第7集"), "第6集 → 第7集", true},
        NewsRow{"ForwardFromAnotherSource",
                StoredEntry(kTitle, "第6集", "search"), Verification(),
                "第6集 → 第7集（来源：Bangumi）", true},
        NewsRow{"ComparedAsNumbers", StoredEntry(kTitle, "第9集", "search"),
                Card("更新至", "第10集"), "第9集 → 第10集", true},
        NewsRow{"Finished", StoredEntry(kTitle, "第12集", "search"),
                Card("已完结", "全12集"), "已完结", true},
        NewsRow{"Lower", StoredEntry(kTitle, "第8集", "search"),
                Card("更新至", "第7集"), "第8集 → 第7集", false},
        NewsRow{"LowerFromAnotherSource",
                StoredEntry(kTitle, "第8集", "search"), Verification(),
                "第8集 → 第7集（来源：Bangumi）", false},
        NewsRow{"Same", StoredEntry(kTitle, "第7集", "search"),
                Card("更新至", "第7集"), "", false},
        // Stored from Bangumi under its earlier numbering (no "numbering"):
        // the first answer numbered by sort is recorded quietly.
        NewsRow{"NumberingChanged",
                WithKey(StoredEntry(kTitle, "第1集", "bangumi"), "numbering",
                        QJsonValue::Null),
                Verification(), "第1集 → 第7集", false}),
    [](const auto& row) { return std::string(row.param.name); });

// Sources taking turns: the search's 第8集, then Bangumi's 第7集 while the
// search is blocked, then the search's 第8集 again. 第8集 was news once.
TEST_F(TrustTest, AnEpisodeIsNewsOnceWhateverSourceGivesItAgain) {
  bangumi_.SetSubjects({Frieren()});
  WriteList({StoredEntry(kTitle, "第6集", "search")});
  const auto run = [this](const std::string& page) {
    search_.SetResponses({page});
    return Json(Tvcheck({"watch", "run", "--json", "--interval", "0"}).out);
  };
  const struct {
    std::string page;
    std::string episode;
    bool news;
  } steps[] = {{Card("更新至", "第8集"), "第8集", true},
               {Verification(), "第7集", false},
               {Card("更新至", "第8集"), "第8集", false},
               {Card("更新至", "第9集"), "第9集", true}};
  for (const auto& step : steps) {
    const QJsonObject item = run(step.page);
    EXPECT_EQ(Text(item.value("episode")), step.episode);
    EXPECT_EQ(item.value("news").toBool(), step.news) << step.episode;
  }
  EXPECT_EQ(Stored().value("newsEpisode").toDouble(), 9);
}

// The numbering changes once: the run after it compares like with like.
TEST_F(TrustTest, AfterTheNumberingChangedNewsIsNewsAgain) {
  search_.SetResponses({NoCard()});
  bangumi_.SetSubjects({Frieren()});
  QJsonObject entry = StoredEntry(kTitle, "第1集", "bangumi");
  entry["numbering"] = QJsonValue::Null;
  WriteList({entry});
  EXPECT_FALSE(
      Json(Tvcheck({"watch", "run", "--json"}).out).value("news").toBool());
  EXPECT_EQ(Text(Stored().value("numbering")), "sort");
  today_ = "2026-12-20";
  const QJsonObject next = Json(Tvcheck({"watch", "run", "--json"}).out);
  EXPECT_EQ(Text(next.value("episode")), "第8集");
  EXPECT_TRUE(next.value("news").toBool());
}

// Pinning by hand: by number or address, after asking Bangumi for the
// subject; what cannot be the series is refused and the file left alone.
TEST_F(TrustTest, WatchPinAndUnpin) {
  StandInSubject book = StandInSeries(31, "书", "Book", 1, 1, kDay);
  book.type = 1;
  bangumi_.SetSubjects({Frieren(), book});
  bangumi_.SetQuirks({.merged = {{400000, 400602}}});

  ProgramRun run = Tvcheck({"watch", "pin", "芙莉莲", "400602"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out,
            "已加入追剧列表：芙莉莲\n已关联 Bangumi 条目：芙莉莲 → "
            "《葬送的芙莉莲》 https://bgm.tv/subject/400602\n");
  EXPECT_EQ(Stored().value("subjectId").toInteger(), 400602);

  for (const char* address :
       {"https://bgm.tv/subject/400602", "http://bangumi.tv/subject/400602/",
        "https://chii.in/subject/400602"}) {
    run = Tvcheck({"watch", "pin", "芙莉莲", address});
    EXPECT_EQ(run.exitCode, 0) << address << run.err;
    EXPECT_EQ(Lines(run.out).size(), 1u) << run.out;
  }

  // A merged subject's address leads to the one it was merged into.
  run = Tvcheck({"watch", "pin", "芙莉莲", "400000"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(Stored().value("subjectId").toInteger(), 400602);

  const QByteArray pinned = [&] {
    QFile file(ListPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }();
  const auto fileIsAsPinned = [&] {
    QFile file(ListPath());
    return file.open(QIODevice::ReadOnly) && file.readAll() == pinned;
  };
  struct Refused {
    std::vector<std::string> args;
    int exitCode;
    std::string said;
  } const refused[] = {
      {{"watch", "pin", "芙莉莲", "999"}, 1, "Bangumi 上没有条目 999"},
      {{"watch", "pin", "芙莉莲", "31"},
       1,
       "Bangumi 条目 31《书》不是动画或三次元（书籍）"},
      {{"watch", "pin", "芙莉莲", "https://example.com/subject/8"},
       64,
       "不是 Bangumi 条目的编号或地址"},
      {{"watch", "pin", "芙莉莲"}, 64, "剧名之后需要 Bangumi 条目的编号或地址"},
      {{"watch", "pin", "芙莉莲", "8", "9"}, 64, "多余的参数“9”"},
  };
  for (const Refused& c : refused) {
    run = Tvcheck(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.args.back();
    EXPECT_THAT(run.err, HasSubstr(c.said));
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(fileIsAsPinned()) << c.args.back();
  }
  bangumi_.SetQuirks({.everyStatus = 503});
  run = Tvcheck({"watch", "pin", "芙莉莲", "400602"});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_THAT(run.err, HasSubstr("检测失败：Bangumi 返回错误（HTTP 503）。"));
  EXPECT_TRUE(fileIsAsPinned());

  std::map<std::string, std::string> env = Env();
  env["TVCHECK_TEST_BANGUMI_BASE"] =
      "http://127.0.0.1:" + std::to_string(testing::ClosedPort());
  run = testing::RunProgramWith({"watch", "pin", "芙莉莲", "400602"}, env);
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_THAT(run.err, HasSubstr("无法连接到 Bangumi"));
  EXPECT_TRUE(fileIsAsPinned());

  run = Tvcheck({"watch", "unpin", "芙莉莲"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "已取消关联：芙莉莲\n");
  EXPECT_TRUE(Stored().value("subjectId").isNull());
  EXPECT_EQ(Tvcheck({"watch", "unpin", "芙莉莲"}).out,
            "没有关联 Bangumi 条目：芙莉莲\n");
  // A title the list does not hold is a usage error, and the file is left
  // alone: here as it was, and never created where there was none.
  const QByteArray before = [&] {
    QFile file(ListPath());
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
  }();
  run = Tvcheck({"watch", "unpin", "别的\x1b]0;x\x07"});
  EXPECT_EQ(run.exitCode, 64);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "tvcheck: 不在追剧列表中：别的 ]0;x \n");
  QFile file(ListPath());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), before);
  file.close();
  ASSERT_TRUE(QFile::remove(ListPath()));
  EXPECT_EQ(Tvcheck({"watch", "unpin", "别的"}).exitCode, 64);
  EXPECT_FALSE(QFile::exists(ListPath()));
}

// A pinned subject merged into another since: its redirect is followed and
// the pin moves to the new subject.
TEST_F(TrustTest, AMergedPinnedSubjectMovesThePin) {
  bangumi_.SetSubjects({Frieren()});
  bangumi_.SetQuirks({.merged = {{400000, 400602}}});
  QJsonObject entry = StoredEntry(kTitle, "第6集", "bangumi");
  entry["subjectId"] = 400000;
  WriteList({entry});
  const ProgramRun run = Tvcheck({"watch", "run", "--interval", "0"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(Stored().value("subjectId").toInteger(), 400602);
  EXPECT_EQ(Text(Stored().value("episode")), "第7集");
}

// The real answers of the live API, read from beside the project.
std::optional<std::string> Recorded(const std::string& path) {
  std::ifstream file(std::string(TVCHECK_RECORDED_DIR) + "/" + path,
                     std::ios::binary);
  if (!file) return std::nullopt;
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

#define SKIP_WITHOUT_RECORDINGS()                                  \
  if (!Recorded("README.md")) {                                    \
    GTEST_SKIP() << "the recorded Bangumi answers are not beside " \
                    "the project at " TVCHECK_RECORDED_DIR;        \
  }

// The recorded search for 命运-奇异赝品 黎明低语: one exact match, then nine
// results that only share 命运 or Fate. Served for any keyword.
struct MatchRow {
  const char* name;
  std::string title;
  std::string shown;  // the column after the title
  int exitCode;
};

class RecordedSearchTest : public TrustTest,
                           public ::testing::WithParamInterface<MatchRow> {};

TEST_P(RecordedSearchTest, OnlyTheSeriesItselfAnswers) {
  SKIP_WITHOUT_RECORDINGS();
  const MatchRow& row = GetParam();
  bangumi_.SetSubjects({StandInSeries(402128, "命运-奇异赝品 黎明低语",
                                      "Fate/strange Fake -Whispers of Dawn-", 1,
                                      1, 2023y / July / 2),
                        StandInSeries(10380, "命运石之门", "STEINS;GATE", 25,
                                      25, 2011y / April / 6, weeks(1))});
  bangumi_.SetQuirks(
      {.searchBody = Recorded("search/fsf-whispers-of-dawn.type2.json")});
  const ProgramRun run = Tvcheck({"check", row.title});
  EXPECT_EQ(run.exitCode, row.exitCode) << run.err;
  EXPECT_EQ(run.out, row.title + "\t" + row.shown + "\n");

  const QJsonObject object = Json(Tvcheck({"check", "--json", row.title}).out);
  const QJsonObject bangumi =
      object.value("sources").toArray().at(1).toObject();
  EXPECT_EQ(bangumi.value("candidates").toArray().size(),
            row.exitCode == 1 ? 3 : 0);
  if (row.exitCode == 1) {
    EXPECT_EQ(Text(bangumi.value("candidates").toArray().at(1)),
              R"({"id":443831,"name":"Fate/strange Fake",)"
              R"("name_cn":"Fate/strange Fake",)"
              R"("url":"https://bgm.tv/subject/443831"})");
    // Nothing is pinned to a look-alike.
    Tvcheck({"watch", "add", row.title});
    Tvcheck({"watch", "run"});
    EXPECT_TRUE(Stored().value("subjectId").isNull());
    EXPECT_EQ(Stored().value("candidates").toArray().size(), 3);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RecordedSearchTest,
    ::testing::Values(
        MatchRow{"ExactChineseName", "命运-奇异赝品 黎明低语", "已完结：全1集",
                 0},
        MatchRow{"SpacesChanged", "命运-奇异赝品\u3000黎明低语 ",
                 "已完结：全1集", 0},
        MatchRow{"FullWidthAndCase",
                 "ＦＡＴＥ／ＳＴＲＡＮＧＥ ＦＡＫＥ －ＷＨＩＳＰＥＲＳ ＯＦ "
                 "ＤＡＷＮ－",
                 "已完结：全1集", 0},
        MatchRow{"PunctuationChanged", "命运·奇异赝品：黎明低语",
                 "已完结：全1集", 0},
        MatchRow{"AliasFromTheInfobox", "石头门", "已完结：全25集", 0},
        MatchRow{"NamedByNone", "命运石之门 零",
                 std::string(kNotFound) +
                     " Bangumi 中相近的条目：《命运-奇异赝品 黎明低语》 "
                     "https://bgm.tv/subject/402128、《Fate/strange Fake》 "
                     "https://bgm.tv/subject/443831、《命运拳台》 "
                     "https://bgm.tv/subject/358565",
                 1}),
    [](const auto& row) { return std::string(row.param.name); });

// Recorded subjects with their recorded episodes, pinned, on chosen days:
// the numbers are Bangumi's own (sort), specials count for nothing, and
// finished needs the planned count.
struct DayRow {
  const char* name;
  long long id;
  std::string today;
  std::string shown;
  std::string nextEpisode;  // "第20集 2013-07-10", or "" for none
};

class RecordedSubjectTest : public TrustTest,
                            public ::testing::WithParamInterface<DayRow> {};

TEST_P(RecordedSubjectTest, ShowsBangumisOwnNumbers) {
  SKIP_WITHOUT_RECORDINGS();
  const DayRow& row = GetParam();
  const std::string id = std::to_string(row.id);
  std::optional<std::string> subject = Recorded("subjects/" + id + ".json");
  if (std::string(row.name) == "PlannedCountUnknown") {
    // The same subject as if the wiki had no planned count.
    QJsonObject object =
        QJsonDocument::fromJson(QByteArray::fromStdString(*subject)).object();
    object["eps"] = 0;
    subject = QJsonDocument(object).toJson().toStdString();
  }
  bangumi_.SetQuirks(
      {.subjectBodies = {{row.id, *subject}},
       .episodeBodies = {{row.id, *Recorded("episodes/" + id + ".all.json")}}});
  search_.SetResponses({NoCard()});
  today_ = row.today;
  ASSERT_EQ(Tvcheck({"watch", "pin", "剧", id}).exitCode, 0);
  const ProgramRun run = Tvcheck({"watch", "run"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(Lines(run.out).at(0), "剧\t" + row.shown + "\t首次检测");
  const ProgramRun list = Tvcheck({"watch", "list"});
  if (row.nextEpisode.empty()) {
    EXPECT_THAT(list.out, Not(HasSubstr("下一集")));
  } else {
    EXPECT_THAT(list.out, HasSubstr("\t下一集：" + row.nextEpisode + "\n"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RecordedSubjectTest,
    ::testing::Values(
        // A second half counts on from the first: sort 13-24.
        DayRow{"SecondHalfMidSeason", 455981, "2024-05-20", "更新至：第18集",
               "第19集 2024-05-31"},
        // Specials dated after the finale do not hold the series open.
        DayRow{"FinishedWithLaterSpecials", 214265, "2018-11-01",
               "已完结：全12集", ""},
        // Three episodes numbered 16, 19, 20.
        DayRow{"GapsInTheNumbers", 39118, "2013-06-01", "更新至：第19集",
               "第20集 2013-07-10"},
        DayRow{"FinishedOad", 46010, "2014-01-01", "已完结：全2集", ""},
        DayRow{"PlannedCountUnknown", 46010, "2014-01-01", "更新至：第14集",
               ""}),
    [](const auto& row) { return std::string(row.param.name); });

// The live search answered without total_episodes until 2026-01-08: a field
// tvcheck does not use is no reason to fail.
TEST_F(TrustTest, ASearchAnswerWithoutTotalEpisodesIsRead) {
  SKIP_WITHOUT_RECORDINGS();
  QJsonObject answer =
      QJsonDocument::fromJson(QByteArray::fromStdString(*Recorded(
                                  "search/fsf-whispers-of-dawn.type2.json")))
          .object();
  QJsonArray data = answer.value("data").toArray();
  for (qsizetype i = 0; i < data.size(); ++i) {
    QJsonObject subject = data.at(i).toObject();
    subject.remove("total_episodes");
    data.replace(i, subject);
  }
  answer["data"] = data;
  bangumi_.SetSubjects({StandInSeries(402128, "命运-奇异赝品 黎明低语", "FSF",
                                      1, 1, 2023y / July / 2)});
  bangumi_.SetQuirks(
      {.searchBody = QJsonDocument(answer).toJson().toStdString()});
  const ProgramRun run =
      Tvcheck({"check", "--source", "bangumi", "命运-奇异赝品 黎明低语"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "命运-奇异赝品 黎明低语\t已完结：全1集\n");
}

}  // namespace
}  // namespace tvcheck
