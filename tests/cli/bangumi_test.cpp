// The real program asking its second source: run as a child process on real
// files in a temporary XDG_DATA_HOME and XDG_CONFIG_HOME, against a loopback
// search service and the loopback Bangumi stand-in, on a fixed day. Which
// server is asked how often, what the lines and the JSON say, what the watch
// list remembers, and the calendar read back by a real iCalendar parser.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/check/page_fixtures.h"
#include "tests/cli/bangumi_cli_fixture.h"
#include "tests/cli/program_run.h"
#include "tests/support/bangumi_stand_in.h"
#include "tests/support/scripted_server.h"
#include "version.h"

namespace tvcheck {
namespace {

using namespace std::chrono;
using testing::BangumiStandIn;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::Lines;
using ::testing::MatchesRegex;
using testing::ProgramRun;
using testing::ScriptedServer;
using testing::StandInSeries;
using testing::StandInSubject;

constexpr char kToday[] = "2026-12-13";
constexpr char kNotFound[] = "请输入正确的电视剧/动漫名";
constexpr char kBangumiSearch[] = "POST /v0/search/subjects?limit=10";
constexpr char kFrieren[] = "葬送的芙莉莲";
constexpr char kGeass[] = "叛逆的鲁路修";
constexpr char kTomorrow[] = "明日之后";

// On kToday: seven of twelve weekly episodes out (the seventh today), a
// finished series, and one that starts in three days.
std::vector<StandInSubject> Subjects() {
  return {
      StandInSeries(400602, kFrieren, "葬送のフリーレン", 12, 12,
                    2026y / November / 1, weeks(1)),
      StandInSeries(8, kGeass, "コードギアス", 25, 25, 2006y / October / 5,
                    weeks(1)),
      StandInSeries(9, kTomorrow, "Ashita", 12, 12, 2026y / December / 16,
                    weeks(1)),
  };
}

std::string EpisodesOf(long long id) {
  return "GET /v0/episodes?subject_id=" + std::to_string(id) +
         "&type=0&limit=100&offset=0";
}

std::string SearchCard(const std::string& status, const std::string& episode) {
  return testing::Utf8Page(
      testing::PageWithCard(testing::CardSpans(status, episode)));
}

QJsonObject Json(const std::string& line) {
  QJsonParseError error;
  const QJsonDocument doc =
      QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
  EXPECT_EQ(error.error, QJsonParseError::NoError) << line;
  return doc.object();
}

using testing::Text;

class BangumiCliTest : public testing::CliWithBothSources {
 protected:
  void SetUp() override {
    CliWithBothSources::SetUp();
    bangumi_.SetSubjects(Subjects());
  }
};

// What check prints for a title the search has no card for and Bangumi
// knows: the same line as a card would give, and the JSON naming Bangumi,
// the subject and the next episode. Not started yet is an answer too.
struct AnswerRow {
  const char* name;
  std::string title;
  std::string shown;  // the column after the title
  std::string outcome;
  std::string subject;  // the JSON object, compact, keys in order
  std::string nextEpisode;
  std::string nextAirDate;
};

class BangumiAnswerTest : public BangumiCliTest,
                          public ::testing::WithParamInterface<AnswerRow> {};

TEST_P(BangumiAnswerTest, LineJsonAndExitStatus) {
  const AnswerRow& row = GetParam();
  const ProgramRun plain = Tvcheck({"check", row.title});
  EXPECT_EQ(plain.exitCode, 0) << plain.err;
  EXPECT_EQ(plain.out, row.title + "\t" + row.shown + "\n");
  EXPECT_EQ(plain.err, "");

  const ProgramRun json = Tvcheck({"check", "--json", row.title});
  EXPECT_EQ(json.exitCode, 0) << json.err;
  ASSERT_EQ(Lines(json.out).size(), 1u) << json.out;
  const QJsonObject object = Json(json.out);
  EXPECT_EQ(Text(object.value("title")), row.title);
  EXPECT_EQ(Text(object.value("outcome")), row.outcome);
  EXPECT_EQ(Text(object.value("status")) + Text(object.value("episode")),
            row.shown);
  EXPECT_EQ(Text(object.value("message")), "null");
  EXPECT_EQ(Text(object.value("source")), "bangumi");
  EXPECT_EQ(Text(object.value("subject")), row.subject);
  EXPECT_EQ(Text(object.value("nextEpisode")), row.nextEpisode);
  EXPECT_EQ(Text(object.value("nextAirDate")), row.nextAirDate);

  // Each run asked the search once, then Bangumi.
  EXPECT_EQ(search_.RequestCount(), 2);
  EXPECT_THAT(BangumiRequestsFrom(0), Contains(kBangumiSearch));
}

INSTANTIATE_TEST_SUITE_P(
    NoCard, BangumiAnswerTest,
    ::testing::Values(
        AnswerRow{
            "Airing", kFrieren, "更新至：第7集", "airing",
            R"({"id":400602,"name":"葬送のフリーレン","name_cn":"葬送的芙莉莲",)"
            R"("url":"https://bgm.tv/subject/400602"})",
            "第8集", "2026-12-20"},
        AnswerRow{"Finished", kGeass, "已完结：全25集", "finished",
                  R"({"id":8,"name":"コードギアス","name_cn":"叛逆的鲁路修",)"
                  R"("url":"https://bgm.tv/subject/8"})",
                  "null", "null"},
        AnswerRow{"NotStarted", kTomorrow, "更新至：未开播", "airing",
                  R"({"id":9,"name":"Ashita","name_cn":"明日之后",)"
                  R"("url":"https://bgm.tv/subject/9"})",
                  "第1集", "2026-12-16"}),
    [](const auto& row) { return row.param.name; });

// The new JSON fields when the search answers, and when nobody does.
TEST_F(BangumiCliTest, JsonSourceFieldsForTheSearchAndForNobody) {
  search_.SetResponses({SearchCard("更新至", "第1089集")});
  ProgramRun run = Tvcheck({"check", "--json", "海贼王"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  QJsonObject object = Json(run.out);
  EXPECT_EQ(Text(object.value("source")), "search");
  for (const char* key : {"subject", "nextEpisode", "nextAirDate"}) {
    EXPECT_EQ(Text(object.value(key)), "null") << key;
  }
  EXPECT_EQ(bangumi_.RequestCount(), 0);

  search_.SetResponses({testing::Utf8Page(testing::PageWithoutCard())});
  run = Tvcheck({"check", "--json", "海贼王"});
  EXPECT_EQ(run.exitCode, 1) << run.err;
  object = Json(run.out);
  EXPECT_EQ(Text(object.value("outcome")), "no_card");
  EXPECT_EQ(Text(object.value("message")), kNotFound);
  for (const char* key : {"source", "subject", "nextEpisode", "nextAirDate"}) {
    EXPECT_EQ(Text(object.value(key)), "null") << key;
  }
  EXPECT_THAT(BangumiRequestsFrom(0), ElementsAre(kBangumiSearch));
}

// The API asks every program to name itself: every request, whichever kind,
// carries the name and the version --version prints.
TEST_F(BangumiCliTest, EveryBangumiRequestNamesTheProgramAndItsVersion) {
  const ProgramRun version = Tvcheck({"--version"});
  ASSERT_EQ(version.out, "tvcheck " + std::string(kVersion) +
                             "\nThis product uses the TMDB API but is not "
                             "endorsed or certified by TMDB.\n");
  const std::string agent = "tvcheck/" + std::string(kVersion);

  Tvcheck({"check", "--interval", "0", kFrieren, kGeass, "无此剧"});
  Tvcheck({"watch", "add", kTomorrow});
  Tvcheck({"watch", "run"});
  Tvcheck({"watch", "run"});  // pinned: the subject asked directly

  const std::vector<testing::StandInRequest> requests = bangumi_.Requests();
  std::vector<std::string> paths;
  for (const auto& request : requests) {
    EXPECT_EQ(request.Header("User-Agent"), agent)
        << request.method << " " << request.target;
    paths.push_back(request.method + " " + request.path);
  }
  EXPECT_THAT(paths, Contains("POST /v0/search/subjects"));
  EXPECT_THAT(paths, Contains("GET /v0/subjects/9"));
  EXPECT_THAT(paths, Contains("GET /v0/episodes"));
}

// Which sources are asked: --source, else the settings file, else both;
// a bad value in the file is said, naming the file and the key, and the
// default is used.
struct SourcesRow {
  const char* name;
  std::optional<std::string> settings;  // the file's text; none: no file
  std::vector<std::string> options;     // before the title
  std::string title;
  bool searchHasCard;
  std::string shown;
  int exitCode;
  int searchRequests;
  std::vector<std::string> bangumiRequests;
  bool warned;
};

std::vector<SourcesRow> SourcesRows() {
  const std::vector<std::string> frierenLookUp = {kBangumiSearch,
                                                  EpisodesOf(400602)};
  return {
      {"OptionBangumi",
       {},
       {"--source", "bangumi"},
       kFrieren,
       true,
       "更新至：第7集",
       0,
       0,
       frierenLookUp,
       false},
      {"OptionSearch",
       {},
       {"--source", "search"},
       kFrieren,
       false,
       kNotFound,
       1,
       1,
       {},
       false},
      {"OptionOverridesTheFile",
       "[check]\nsources=bangumi\n",
       {"--source", "search"},
       kFrieren,
       false,
       kNotFound,
       1,
       1,
       {},
       false},
      {"FileSearchAlone",
       "[check]\nsources=search\n",
       {},
       kFrieren,
       false,
       kNotFound,
       1,
       1,
       {},
       false},
      {"FileBangumiFirst",
       "[check]\nsources=bangumi,search\n",
       {},
       kFrieren,
       true,
       "更新至：第7集",
       0,
       0,
       frierenLookUp,
       false},
      {"FileBangumiFirstThenSearch",
       "[check]\nsources = bangumi , search\n",
       {},
       "海贼王",
       true,
       "更新至：第1089集",
       0,
       1,
       {kBangumiSearch},
       false},
      {"FileQuoted",
       "[check]\nsources=\"bangumi,search\"\n",
       {},
       kFrieren,
       true,
       "更新至：第7集",
       0,
       0,
       frierenLookUp,
       false},
      {"FileWithoutTheKey",
       "[check]\ninterval=3\n",
       {},
       kFrieren,
       false,
       "更新至：第7集",
       0,
       1,
       frierenLookUp,
       false},
      {"FileUnknownName",
       "[check]\nsources=web\n",
       {},
       kFrieren,
       false,
       "更新至：第7集",
       0,
       1,
       frierenLookUp,
       true},
      {"FileNameTwice",
       "[check]\nsources=search,search\n",
       {},
       kFrieren,
       false,
       "更新至：第7集",
       0,
       1,
       frierenLookUp,
       true},
      {"FileEmptyValue",
       "[check]\nsources=\n",
       {},
       kFrieren,
       false,
       "更新至：第7集",
       0,
       1,
       frierenLookUp,
       true},
      {"FileTrailingComma",
       "[check]\nsources=bangumi,\n",
       {},
       kFrieren,
       false,
       "更新至：第7集",
       0,
       1,
       frierenLookUp,
       true},
  };
}

class SourcesTest : public BangumiCliTest,
                    public ::testing::WithParamInterface<SourcesRow> {};

TEST_P(SourcesTest, AsksTheSourcesNamed) {
  const SourcesRow& row = GetParam();
  if (row.settings) WriteSettings(*row.settings);
  search_.SetResponses({row.searchHasCard
                            ? SearchCard("更新至", "第1089集")
                            : testing::Utf8Page(testing::PageWithoutCard())});
  std::vector<std::string> args = {"check"};
  args.insert(args.end(), row.options.begin(), row.options.end());
  args.push_back(row.title);
  const ProgramRun run = Tvcheck(args);
  EXPECT_EQ(run.exitCode, row.exitCode) << run.err;
  EXPECT_EQ(run.out, row.title + "\t" + row.shown + "\n");
  EXPECT_EQ(search_.RequestCount(), row.searchRequests);
  EXPECT_EQ(BangumiRequestsFrom(0), row.bangumiRequests);
  if (row.warned) {
    ASSERT_EQ(Lines(run.err).size(), 1u) << run.err;
    EXPECT_THAT(run.err, HasSubstr("警告"));
    EXPECT_THAT(run.err, HasSubstr(SettingsFile().toStdString()));
    EXPECT_THAT(run.err, HasSubstr("sources"));
  } else {
    EXPECT_EQ(run.err, "");
  }
}

INSTANTIATE_TEST_SUITE_P(Settings, SourcesTest,
                         ::testing::ValuesIn(SourcesRows()),
                         [](const auto& row) { return row.param.name; });

// The first answer from Bangumi pins the entry to its subject; later runs
// ask that subject's episodes directly, so a namesake found by a search can
// never take its place. The pin is the file's to change.
TEST_F(BangumiCliTest, APinnedSubjectIsAskedDirectlyAndMayBeEditedByHand) {
  Tvcheck({"watch", "add", kFrieren});
  ProgramRun run = Tvcheck({"watch", "run"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, std::string(kFrieren) + "\t更新至：第7集\t首次检测\n");
  EXPECT_THAT(BangumiRequestsFrom(0),
              ElementsAre(kBangumiSearch, EpisodesOf(400602)));
  QJsonObject entry = StoredEntries().at(0).toObject();
  EXPECT_EQ(Text(entry.value("subjectId")), "400602");
  EXPECT_EQ(Text(entry.value("source")), "bangumi");
  EXPECT_EQ(Text(entry.value("nextEpisode")), "第8集");
  EXPECT_EQ(Text(entry.value("nextAirDate")), "2026-12-20");

  std::size_t seen = bangumi_.Requests().size();
  run = Tvcheck({"watch", "run"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, std::string(kFrieren) + "\t更新至：第7集\n");
  EXPECT_THAT(BangumiRequestsFrom(seen),
              ElementsAre("GET /v0/subjects/400602", EpisodesOf(400602)));

  run = Tvcheck({"watch", "list", "--json"});
  EXPECT_EQ(Text(Json(run.out).value("subjectId")), "400602");

  // Pinned by hand to another subject: that one is asked, and it answers.
  QJsonArray entries = StoredEntries();
  entry = entries.at(0).toObject();
  entry.insert("subjectId", 8);
  entries.replace(0, entry);
  WriteList(entries);
  seen = bangumi_.Requests().size();
  run = Tvcheck({"watch", "run"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, std::string(kFrieren) + "\t已完结：全25集\t已完结\n");
  // Finished: its relations are asked for a sequel too.
  EXPECT_THAT(BangumiRequestsFrom(seen),
              ElementsAre("GET /v0/subjects/8", EpisodesOf(8),
                          "GET /v0/subjects/8/subjects"));
  entry = StoredEntries().at(0).toObject();
  EXPECT_EQ(Text(entry.value("subjectId")), "8");
  EXPECT_EQ(Text(entry.value("nextEpisode")), "null");
  EXPECT_EQ(search_.RequestCount(), 3);
}

// A run's requests to Bangumi share one connection: each pinned entry asks
// for its subject and its episodes, the finished one for its relations too,
// seven requests, and the stand-in accepts one connection for them all.
TEST_F(BangumiCliTest, AWatchRunAsksBangumiOverOneConnection) {
  WriteList({QJsonObject{{"title", kFrieren}, {"subjectId", 400602}},
             QJsonObject{{"title", kGeass}, {"subjectId", 8}},
             QJsonObject{{"title", kTomorrow}, {"subjectId", 9}}});
  const ProgramRun run = Tvcheck({"watch", "run", "--interval", "0"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_THAT(BangumiRequestsFrom(0),
              ElementsAre("GET /v0/subjects/400602", EpisodesOf(400602),
                          "GET /v0/subjects/8", EpisodesOf(8),
                          "GET /v0/subjects/8/subjects", "GET /v0/subjects/9",
                          EpisodesOf(9)));
  EXPECT_EQ(bangumi_.Connections(), 1);
}

// Once the search asks for a verification, the titles after it in the run
// go straight to Bangumi: the search sees exactly one request.
TEST_F(BangumiCliTest, AfterABlockTheRestGoStraightToBangumi) {
  const std::string blocked = testing::Utf8Page(
      "<html><head><title>百度安全验证</title></head><body></body></html>");
  const std::vector<std::string> answered = {
      std::string(kFrieren) + "\t更新至：第7集",
      std::string(kGeass) + "\t已完结：全25集",
      std::string(kTomorrow) + "\t更新至：未开播"};

  search_.SetResponses({blocked});
  const ProgramRun check =
      Tvcheck({"check", "--interval", "0", kFrieren, kGeass, kTomorrow});
  EXPECT_EQ(check.exitCode, 0) << check.err;
  EXPECT_EQ(Lines(check.out), answered);
  EXPECT_EQ(search_.RequestCount(), 1);
  EXPECT_EQ(bangumi_.RequestCount(), 6);  // a search and a page each

  ScriptedServer blocking({blocked}, ScriptedServer::Always());
  std::map<std::string, std::string> env = Env();
  env["TVCHECK_TEST_SEARCH_HOST"] =
      "127.0.0.1:" + std::to_string(blocking.Port());
  testing::RunProgramWith({"watch", "add", kFrieren, kGeass, kTomorrow}, env);
  const ProgramRun run =
      testing::RunProgramWith({"watch", "run", "--interval", "0"}, env);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  std::vector<std::string> firstRun;
  for (const std::string& line : answered)
    firstRun.push_back(line + "\t首次检测");
  EXPECT_EQ(Lines(run.out), firstRun);
  EXPECT_EQ(blocking.RequestCount(), 1);
}

// The list shows the next episode where it is known.
TEST_F(BangumiCliTest, WatchListShowsTheNextEpisode) {
  search_.SetResponses({testing::Utf8Page(testing::PageWithoutCard())});
  Tvcheck({"watch", "add", kFrieren, kGeass, kTomorrow});
  Tvcheck({"watch", "run", "--interval", "0"});
  const ProgramRun run = Tvcheck({"watch", "list"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const std::string time = "\t[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}";
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 3u) << run.out;
  EXPECT_THAT(lines[0], MatchesRegex(std::string(kFrieren) + "\t更新至：第7集" +
                                     time + "\t下一集：第8集 2026-12-20"));
  EXPECT_THAT(lines[1],
              MatchesRegex(std::string(kGeass) + "\t已完结：全25集" + time));
  EXPECT_THAT(lines[2],
              MatchesRegex(std::string(kTomorrow) + "\t更新至：未开播" + time +
                           "\t下一集：第1集 2026-12-16"));
}

// A calendar program's view of `watch calendar`: what Debian's icalendar
// library reads from it.
struct ReadCalendar {
  int status = -1;
  std::string output;  // the parser's JSON, or what it said instead
  QJsonObject parsed;
};

class CalendarTest : public BangumiCliTest {
 protected:
  // Prints the calendar, checks its lines, and reads it back.
  ReadCalendar Calendar() {
    const ProgramRun run = Tvcheck({"watch", "calendar"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    ExpectWellFormedLines(run.out);
    const QString file = scratch_.filePath("calendar.ics");
    QFile out(file);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QByteArray::fromStdString(run.out));
    out.close();
    ReadCalendar read;
    const testing::ShellRun parser = testing::RunShell(
        std::string(TVCHECK_PYTHON3) + " " + TVCHECK_READ_CALENDAR + " < " +
        file.toStdString() + " 2>&1");
    read.status = parser.status;
    read.output = parser.output;
    if (parser.status == 0) read.parsed = Json(parser.output);
    return read;
  }

  // Every line ends in CRLF and holds at most 75 octets; a folded piece
  // never begins inside a UTF-8 character.
  static void ExpectWellFormedLines(const std::string& text) {
    ASSERT_TRUE(text.ends_with("\r\n")) << text;
    std::size_t start = 0;
    while (start < text.size()) {
      const std::size_t end = text.find("\r\n", start);
      ASSERT_NE(end, std::string::npos) << text.substr(start);
      const std::string line = text.substr(start, end - start);
      EXPECT_LE(line.size(), 75u) << line;
      EXPECT_EQ(line.find('\n'), std::string::npos) << line;
      const std::size_t first = line.starts_with(' ') ? 1 : 0;
      if (first < line.size()) {
        EXPECT_NE(static_cast<unsigned char>(line[first]) & 0xC0, 0x80) << line;
      }
      start = end + 2;
    }
  }

  QTemporaryDir scratch_;
};

struct Event {
  std::string summary, start, end, uid;
  bool operator==(const Event&) const = default;
};

void PrintTo(const Event& event, std::ostream* os) {
  *os << "{" << event.summary << ", " << event.start << ".." << event.end
      << ", " << event.uid << "}";
}

// The events as read, after checking what every event and the calendar
// must have.
std::vector<Event> Events(const ReadCalendar& read) {
  EXPECT_EQ(read.status, 0) << read.output;
  const QJsonObject& calendar = read.parsed;
  EXPECT_EQ(Text(calendar.value("name")), "VCALENDAR");
  EXPECT_EQ(Text(calendar.value("version")), "2.0");
  EXPECT_THAT(Text(calendar.value("prodid")), HasSubstr("tvcheck"));
  EXPECT_TRUE(calendar.value("problems").toArray().isEmpty()) << read.output;
  std::vector<Event> events;
  for (const QJsonValue& value : calendar.value("events").toArray()) {
    const QJsonObject event = value.toObject();
    for (const char* key : {"dtstart", "dtend"}) {
      EXPECT_TRUE(event.value(key).toObject().value("isDate").toBool())
          << key << " of " << read.output;
    }
    const QJsonObject stamp = event.value("dtstamp").toObject();
    EXPECT_FALSE(stamp.value("isDate").toBool()) << read.output;
    EXPECT_TRUE(Text(stamp.value("value")).ends_with("+00:00")) << read.output;
    EXPECT_NE(Text(event.value("uid")), "null");
    events.push_back({Text(event.value("summary")),
                      Text(event.value("dtstart").toObject().value("value")),
                      Text(event.value("dtend").toObject().value("value")),
                      Text(event.value("uid"))});
  }
  return events;
}

// The calendar of a watch run: one all-day event per entry with a next
// episode, named by its title and episode; printing it asks nobody. The
// UIDs stay the same from one printing to the next, and when an air date
// moves, so that a subscribed calendar moves the event instead of adding one.
TEST_F(CalendarTest, EventsOfTheWatchListNextEpisodes) {
  Tvcheck({"watch", "add", kFrieren, kGeass, kTomorrow});
  Tvcheck({"watch", "run", "--interval", "0"});
  const int searchAsked = search_.RequestCount();
  const int bangumiAsked = bangumi_.RequestCount();

  const std::vector<Event> events = Events(Calendar());
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].summary, std::string(kFrieren) + " 第8集");
  EXPECT_EQ(events[0].start, "2026-12-20");
  EXPECT_EQ(events[0].end, "2026-12-21");
  EXPECT_EQ(events[1].summary, std::string(kTomorrow) + " 第1集");
  EXPECT_EQ(events[1].start, "2026-12-16");
  EXPECT_NE(events[0].uid, events[1].uid);
  // The events are the entries': what the file says is next.
  for (const QJsonValue& value : StoredEntries()) {
    const QJsonObject entry = value.toObject();
    if (entry.value("nextEpisode").isNull()) continue;
    EXPECT_THAT(events,
                Contains(::testing::Field(
                    &Event::summary, Text(entry.value("title")) + " " +
                                         Text(entry.value("nextEpisode")))));
  }

  EXPECT_EQ(Events(Calendar()), events);

  QJsonArray entries = StoredEntries();
  QJsonObject entry = entries.at(0).toObject();
  entry.insert("nextAirDate", "2026-12-27");
  entries.replace(0, entry);
  WriteList(entries);
  const std::vector<Event> moved = Events(Calendar());
  ASSERT_EQ(moved.size(), 2u);
  EXPECT_EQ(moved[0].start, "2026-12-27");
  EXPECT_EQ(moved[0].uid, events[0].uid);

  EXPECT_EQ(search_.RequestCount(), searchAsked);
  EXPECT_EQ(bangumi_.RequestCount(), bangumiAsked);
}

// Titles a hand may write: the characters iCalendar escapes, and one long
// enough to be folded in the middle of its Chinese characters, come back
// whole. An entry without a usable date gives no event.
TEST_F(CalendarTest, TitlesComeBackWholeAndUndatedEntriesAreLeftOut) {
  const std::string awkward = "A, B; C\\D";
  const std::string longTitle =
      "一个非常非常长的标题用来让日历的这一行超过七十五个八位字节并被折叠";
  const auto next = [](const std::string& title, const char* episode,
                       const char* date) {
    QJsonObject entry{{"title", QString::fromStdString(title)},
                      {"outcome", "airing"},
                      {"status", "更新至："},
                      {"episode", "第1集"},
                      {"source", "bangumi"},
                      {"subjectId", 5},
                      {"nextEpisode", episode}};
    if (date != nullptr) entry.insert("nextAirDate", date);
    return entry;
  };
  WriteList({next(awkward, "第2集", "2026-12-14"),
             next(longTitle, "第12.5集", "2027-01-01"),
             next("没有日期", "第3集", nullptr),
             next("坏日期", "第3集", "2026-13-40"),
             QJsonObject{{"title", "从未检测"}}});
  const std::vector<Event> events = Events(Calendar());
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].summary, awkward + " 第2集");
  EXPECT_EQ(events[0].start, "2026-12-14");
  EXPECT_EQ(events[1].summary, longTitle + " 第12.5集");
  EXPECT_EQ(events[1].start, "2027-01-01");
  EXPECT_EQ(events[1].end, "2027-01-02");
  EXPECT_EQ(search_.RequestCount(), 0);
  EXPECT_EQ(bangumi_.RequestCount(), 0);
}

// No list, or nothing to put in it: still a calendar, without events, and
// success, so that a subscription never sees an error.
TEST_F(CalendarTest, NothingToShowIsAnEmptyCalendar) {
  const ReadCalendar none = Calendar();
  EXPECT_THAT(Events(none), IsEmpty());
  EXPECT_FALSE(QFile::exists(ListPath()));

  Tvcheck({"watch", "add", kGeass});
  Tvcheck({"watch", "run"});
  EXPECT_THAT(Events(Calendar()), IsEmpty());
  EXPECT_EQ(Text(StoredEntries().at(0).toObject().value("outcome")),
            "finished");
}

}  // namespace
}  // namespace tvcheck
