// The real program's command line, run as a child process without a display
// against a loopback search service: what it prints, in which order, and how
// it exits.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/check/page_fixtures.h"
#include "tests/cli/program_run.h"
#include "tests/support/scripted_server.h"
#include "version.h"

namespace tvcheck {
namespace {

using testing::CardSpans;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using testing::HttpResponse;
using testing::Lines;
using testing::PageWithCard;
using testing::ProgramRun;
using testing::RunProgramWith;
using testing::ScriptedServer;

// The fixed start of the message for a service that cannot be reached. The ClosedPort row expects
// the connection error's own words after it: behind a space on the plain line, and behind a
// newline in the JSON message.
const std::string kUnreachable =
    "检测失败：无法连接到搜索服务，请检查网络连接。";

// Wraps a page as the service's HTTP answer, declared as UTF-8 HTML. Passing another status line,
// such as 503 or 500, drives the paths where the service itself reports an error.
std::string Response(const std::string& body,
                     const std::string& statusLine = "HTTP/1.1 200 OK") {
  return HttpResponse(body, {"Content-Type: text/html; charset=utf-8"},
                      statusLine);
}

// Runs "tvcheck <args>" asking the search service on the given port alone,
// in the C locale.
ProgramRun Tvcheck(int port, const std::vector<std::string>& args,
                   const std::string& input = {}) {
  // Every run points the program at the loopback server's port and at the search-only config home.
  // LC_ALL and LANG are set to C so the expected lines do not depend on the locale of the machine
  // running the tests.
  return RunProgramWith(
      args,
      {{"TVCHECK_TEST_SEARCH_HOST", "127.0.0.1:" + std::to_string(port)},
       {"XDG_CONFIG_HOME", testing::SearchOnlyConfigHome()},
       {"LC_ALL", "C"},
       {"LANG", "C"}},
      input);
}

// Failures are recorded with EXPECT, not ASSERT, so a bad line does not stop the test.
// QJsonDocument::object() then gives an empty object, and the field checks that follow fail as
// well, with the line printed.
QJsonObject ParseJson(const std::string& line) {
  QJsonParseError error;
  const QJsonDocument doc =
      QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
  EXPECT_EQ(error.error, QJsonParseError::NoError) << line;
  EXPECT_TRUE(doc.isObject()) << line;
  return doc.object();
}

// One parameterised case: the page the service answers with, the plain line the program should
// print, and the fields its JSON line should carry.
struct Row {
  const char* name;
  std::optional<std::string> response;  // none: nothing listens
  std::string result;                   // the column after the title
  // Expected process exit status: 0 for a card that was read, 1 for no card, 2 for a failed
  // request.
  int exitCode;
  // The JSON "outcome" string, such as "airing", "no_card" or "failed".
  const char* outcome;
  // What the JSON says the service said: null unless it showed a card.
  std::optional<std::string> status;
  std::optional<std::string> episode;
  // Expected JSON "message". When none is given, the key must be present and set to null.
  std::optional<std::string> message;
};

// CardWithoutMatch shows that a card whose spans match nothing still counts as airing with exit 0:
// the label is printed and the episode is empty.
std::vector<Row> Rows() {
  return {
      {"Airing", Response(PageWithCard(CardSpans("更新至", "第12集"))),
       "更新至：第12集", 0, "airing", "更新至：", "第12集", std::nullopt},
      {"Finished", Response(PageWithCard(CardSpans("已完结", "全25集"))),
       "已完结：全25集", 0, "finished", "已完结：", "全25集", std::nullopt},
      {"NoCard", Response(testing::PageWithoutCard()),
       "请输入正确的电视剧/动漫名", 1, "no_card", std::nullopt, std::nullopt,
       "请输入正确的电视剧/动漫名"},
      {"CardWithoutMatch", Response(PageWithCard("<div>nothing</div>")),
       "更新至：", 0, "airing", "更新至：", "", std::nullopt},
      {"ClosedPort", std::nullopt, kUnreachable + " 连接被拒绝", 2, "failed",
       std::nullopt, std::nullopt, kUnreachable + "\n连接被拒绝"},
      {"ServiceError",
       Response("<html>busy</html>", "HTTP/1.1 503 Service Unavailable"),
       "检测失败：搜索服务返回错误（HTTP 503）。", 2, "failed", std::nullopt,
       std::nullopt, "检测失败：搜索服务返回错误（HTTP 503）。"},
  };
}

// Each row runs the program twice against the same server, once plain and once with --json.
class CheckOutcomeTest : public ::testing::TestWithParam<Row> {};

TEST_P(CheckOutcomeTest, LineJsonAndExitStatus) {
  const Row& row = GetParam();
  std::optional<ScriptedServer> server;
  // Starts on a closed port, so a row without a response checks the unreachable path. A row with a
  // response replaces this with its server's port.
  int port = testing::ClosedPort();
  if (row.response) {
    // Always() is passed so the single scripted answer can serve both runs below, matching the
    // request count of 2 checked at the end.
    server.emplace(std::vector<std::string>{*row.response},
                   ScriptedServer::Always());
    port = server->Port();
  }

  const ProgramRun plain = Tvcheck(port, {"check", "海贼王"});
  EXPECT_FALSE(plain.crashed);
  EXPECT_EQ(plain.exitCode, row.exitCode) << plain.err;
  // Plain output is exactly one line: the title, a tab, then the row's result.
  EXPECT_EQ(plain.out, "海贼王\t" + row.result + "\n");

  const ProgramRun json = Tvcheck(port, {"check", "--json", "海贼王"});
  EXPECT_EQ(json.exitCode, row.exitCode) << json.err;
  const std::vector<std::string> lines = Lines(json.out);
  // JSON mode must print exactly one line per title, or the parse below is meaningless.
  ASSERT_EQ(lines.size(), 1u) << json.out;
  const QJsonObject object = ParseJson(lines[0]);
  EXPECT_EQ(object.value("title").toString(), "海贼王");
  EXPECT_EQ(object.value("outcome").toString(), row.outcome);
  // A present value must match as a string. An absent one must be JSON null. QJsonObject::value on
  // a missing key returns Undefined, not Null, so this demands the key be written out with an
  // explicit null.
  for (const auto& [key, expected] :
       {std::pair{"status", row.status}, std::pair{"episode", row.episode}}) {
    if (expected) {
      EXPECT_EQ(object.value(key).toString().toStdString(), *expected) << key;
    } else {
      EXPECT_TRUE(object.value(key).isNull()) << key;
    }
  }
  if (row.message) {
    EXPECT_EQ(object.value("message").toString().toStdString(), *row.message);
  } else {
    EXPECT_TRUE(object.value("message").isNull());
  }
  if (server) {
    // Two requests in total: one for the plain run and one for the JSON run.
    EXPECT_EQ(server->RequestCount(), 2);
  }
}

// Each Row::name becomes the test's name suffix, so names must be unique and usable as
// identifiers.
INSTANTIATE_TEST_SUITE_P(Pages, CheckOutcomeTest, ::testing::ValuesIn(Rows()),
                         [](const auto& row) { return row.param.name; });

TEST(CheckCommandLine, TitleWithSpacesAndSymbolsIsSentPercentEncoded) {
  ScriptedServer server({Response(PageWithCard(CardSpans("更新至", "第2集")))},
                        ScriptedServer::Always());
  const std::string title = " 海贼 王 &?#/+%'\"<x> ";
  // "--" makes the rest operands. The printed title must be the raw string, leading and trailing
  // spaces included.
  const ProgramRun run = Tvcheck(server.Port(), {"check", "--", title});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, title + "\t更新至：第2集\n");
  ASSERT_EQ(server.RequestCount(), 1);
  // The query holds the title's UTF-8 bytes, with every reserved character percent-encoded. A
  // space becomes %20, not '+', '+' becomes %2B and '%' becomes %25, so the service sees the
  // literal title.
  EXPECT_EQ(testing::RequestLine(server.Requests()[0]),
            "GET /s?wd=%20%E6%B5%B7%E8%B4%BC%20%E7%8E%8B%20%26%3F%23%2F%2B%25"
            "%27%22%3Cx%3E%20 HTTP/1.1");
}

TEST(CheckCommandLine, TitlesOutsideGbkKeepEveryCharacter) {
  ScriptedServer server({Response(PageWithCard(CardSpans("已完结", "全16集")))},
                        ScriptedServer::Always());
  const std::string korean = "사랑의 불시착";
  const std::string emoji = "\xF0\x9F\x8E\xAC";  // U+1F3AC
  // --interval 0 drops the pause between the two titles so the test stays fast.
  const ProgramRun run =
      Tvcheck(server.Port(), {"check", "--interval", "0", korean, emoji});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out,
            korean + "\t已完结：全16集\n" + emoji + "\t已完结：全16集\n");
  const std::vector<std::string> requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  // The Hangul title travels as its UTF-8 bytes, each percent-encoded, not converted to another
  // encoding.
  EXPECT_EQ(
      testing::RequestLine(requests[0]),
      "GET /s?wd=%EC%82%AC%EB%9E%91%EC%9D%98%20%EB%B6%88%EC%8B%9C%EC%B0%A9"
      " HTTP/1.1");
  // The emoji's four UTF-8 bytes, each encoded.
  EXPECT_EQ(testing::RequestLine(requests[1]),
            "GET /s?wd=%F0%9F%8E%AC HTTP/1.1");
}

// After the service asks for a verification the titles left are not asked:
// asking only keeps the block going.
TEST(CheckCommandLine, BlockedAnswerLeavesTheRestUnasked) {
  // The server is created with no responses because the captcha URL needs its port, which Url
  // provides. The answers are set afterwards.
  ScriptedServer server({});
  const std::string captcha =
      server.Url("/static/captcha/tuxing.html?ak=1&backurl=x");
  // First title: a normal card. Second title: a 302 to the captcha page, which the program follows
  // and gets a verification page.
  server.SetResponses(
      {Response(PageWithCard(CardSpans("更新至", "第7集"))),
       HttpResponse("", {"Location: " + captcha}, "HTTP/1.1 302 Found"),
       Response("<html><body>验证</body></html>")});
  const std::string blocked =
      "检测失败：搜索服务要求安全验证，请稍后再试。 " + captcha;
  const ProgramRun run = Tvcheck(
      server.Port(), {"check", "--interval", "0", "甲", "乙", "丙", "丁"});
  EXPECT_EQ(run.exitCode, 2) << run.err;
  EXPECT_THAT(Lines(run.out), ElementsAre("甲\t更新至：第7集", "乙\t" + blocked,
                                          "丙\t未检测：搜索服务要求安全验证",
                                          "丁\t未检测：搜索服务要求安全验证"));
  // Three requests: the first title, the second title, and the followed redirect. Titles 丙 and 丁
  // are never sent.
  EXPECT_EQ(server.RequestCount(), 3);
  EXPECT_THAT(run.err, HasSubstr(captcha));  // the tvcheck.check warning

  // Here the block shows up as a 200 page whose title is the verification title, with no redirect,
  // and it must still be recognised.
  server.SetResponses({Response("<title>百度安全验证</title>")});
  const ProgramRun json = Tvcheck(
      server.Port(), {"check", "--json", "--interval", "0", "甲", "乙"});
  EXPECT_EQ(json.exitCode, 2);
  const std::vector<std::string> lines = Lines(json.out);
  // Both titles still get a JSON line, each with outcome "blocked" and a null status, even though
  // only one request is needed.
  ASSERT_EQ(lines.size(), 2u) << json.out;
  for (const std::string& line : lines) {
    const QJsonObject object = ParseJson(line);
    EXPECT_EQ(object.value("outcome").toString(), "blocked");
    EXPECT_TRUE(object.value("status").isNull());
  }
  EXPECT_EQ(ParseJson(lines[1]).value("message").toString(),
            "未检测：搜索服务要求安全验证");
}

// Behind a proxy the check goes as the curl command would: the proxy named
// by http_proxy gets the whole address.
TEST(CheckCommandLine, HttpProxyOfTheEnvironmentCarriesTheCheck) {
  // The scripted server plays the proxy. The search host is under .invalid, a reserved name that
  // cannot resolve, so a correct line can only have come through the proxy.
  ScriptedServer proxy({Response(PageWithCard(CardSpans("更新至", "第3集")))},
                       ScriptedServer::Always());
  const ProgramRun run =
      RunProgramWith({"check", "海贼王"},
                     {{"TVCHECK_TEST_SEARCH_HOST", "search.tvcheck.invalid"},
                      {"http_proxy", proxy.Url("")},
                      {"no_proxy", ""},
                      {"NO_PROXY", ""},
                      {"LC_ALL", "C"}});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "海贼王\t更新至：第3集\n");
  ASSERT_EQ(proxy.RequestCount(), 1);
  // A proxy receives the absolute URL in the request line, host included.
  EXPECT_EQ(testing::RequestLine(proxy.Requests()[0]),
            "GET http://search.tvcheck.invalid/s?wd=%E6%B5%B7%E8%B4%BC%E7%8E%8B"
            " HTTP/1.1");
}

TEST(CheckCommandLine, EmptyTitleIsCheckedLikeAnyOther) {
  ScriptedServer server({Response(testing::PageWithoutCard())},
                        ScriptedServer::Always());
  // An empty title is an operand like any other. It is not a usage error.
  const ProgramRun run = Tvcheck(server.Port(), {"check", ""});
  EXPECT_EQ(run.exitCode, 1) << run.err;
  // The line starts with the tab because the title is empty. The no-card answer gives exit 1.
  EXPECT_EQ(run.out, "\t请输入正确的电视剧/动漫名\n");
  ASSERT_EQ(server.RequestCount(), 1);
  EXPECT_EQ(testing::RequestLine(server.Requests()[0]), "GET /s?wd= HTTP/1.1");
}

// Titles are checked in order, one request each; the worst outcome decides
// the exit status.
TEST(CheckCommandLine, SeveralTitlesInOrderAndTheWorstOutcomeExits) {
  // Exit status is the worst of the titles' outcomes: 0 for airing, 1 for no card, 2 for failure.
  // {failing, noCard, airing} exits 2, even though the last title succeeded.
  const std::string airing =
      Response(PageWithCard(CardSpans("更新至", "第7集")));
  const std::string noCard = Response(testing::PageWithoutCard());
  const std::string failing =
      Response("<html></html>", "HTTP/1.1 500 Internal Server Error");
  struct {
    std::vector<std::string> responses;
    int exitCode;
  } const cases[] = {
      {{airing, airing, airing}, 0},
      {{airing, noCard, airing}, 1},
      {{failing, noCard, airing}, 2},
  };
  for (const auto& c : cases) {
    // No Always() here: the three responses are meant for the three titles in the order they are
    // asked.
    ScriptedServer server(c.responses);
    const ProgramRun run =
        Tvcheck(server.Port(), {"check", "--interval", "0", "甲", "乙", "丙"});
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 3u) << run.out;
    EXPECT_TRUE(lines[0].starts_with("甲\t"));
    EXPECT_TRUE(lines[1].starts_with("乙\t"));
    EXPECT_TRUE(lines[2].starts_with("丙\t"));
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    // The middle request must carry 乙, which shows that requests follow the order of the
    // arguments.
    EXPECT_EQ(testing::RequestLine(requests[1]),
              "GET /s?wd=%E4%B9%99 HTTP/1.1");
  }
}

TEST(CheckCommandLine, TitlesFromStandardInputSkipEmptyLines) {
  ScriptedServer server({Response(PageWithCard(CardSpans("已完结", "全3集")))},
                        ScriptedServer::Always());
  // "-" reads titles from standard input. Empty lines, including a bare "\r\n", are skipped, and
  // the trailing CR of "One Piece\r\n" is dropped before the request.
  const ProgramRun run = Tvcheck(server.Port(), {"check", "--interval=0", "-"},
                                 "灌篮高手\n\n\r\nOne Piece\r\n\n");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_THAT(Lines(run.out), ElementsAre("灌篮高手\t已完结：全3集",
                                          "One Piece\t已完结：全3集"));
  // Only the two non-empty lines are requested.
  EXPECT_EQ(server.RequestCount(), 2);
}

// The pause between two requests is there, and only between them.
TEST(CheckCommandLine, PausesBetweenRequests) {
  ScriptedServer server({Response(PageWithCard(CardSpans("更新至", "第1集")))},
                        ScriptedServer::Always());
  const auto started = std::chrono::steady_clock::now();
  const ProgramRun run =
      Tvcheck(server.Port(), {"check", "--interval", "0.4", "a", "b", "c"});
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(Lines(run.out).size(), 3u);
  // Three titles with 0.4 s between them means two pauses, so the run must take at least 800 ms.
  EXPECT_GE(took, std::chrono::milliseconds(800));
}

// The debug lines of the check category name what was asked and found; a
// failure is a warning, shown without asking, in libcurl's own words.
TEST(CheckCommandLine, DiagnosticsThroughTheLoggingCategory) {
  ScriptedServer server({Response(PageWithCard(CardSpans("更新至", "第12集")))},
                        ScriptedServer::Always());
  const ProgramRun quiet = Tvcheck(server.Port(), {"check", "甲"});
  // Without logging rules, a successful check writes nothing to stderr.
  EXPECT_EQ(quiet.err, "");

  // QT_LOGGING_RULES turns on the debug output of every tvcheck category for this run.
  const ProgramRun debug = RunProgramWith(
      {"check", "甲"}, {{"TVCHECK_TEST_SEARCH_HOST",
                         "127.0.0.1:" + std::to_string(server.Port())},
                        {"QT_LOGGING_RULES", "tvcheck.*.debug=true"}});
  EXPECT_EQ(debug.exitCode, 0);
  // The byte count after "HTTP 200, " varies, so the line is matched in two pieces on either side
  // of it.
  EXPECT_THAT(debug.err, HasSubstr("tvcheck.check: GET http://127.0.0.1:" +
                                   std::to_string(server.Port()) +
                                   "/s?wd=%E7%94%B2 -> HTTP 200, "));
  EXPECT_THAT(debug.err,
              HasSubstr(" bytes, card found, groups \"更新至\" \"第12集\""));

  // A failed fetch warns even with no logging rules set. The warning carries libcurl's error text,
  // "Couldn't connect".
  const ProgramRun failed = Tvcheck(testing::ClosedPort(), {"check", "甲"});
  EXPECT_EQ(failed.exitCode, 2);
  EXPECT_THAT(failed.err, HasSubstr("tvcheck.check: fetch of http://"));
  EXPECT_THAT(failed.err, HasSubstr("Couldn't connect"));
}

// The command line never loads a platform plugin: a platform that does not
// exist makes no difference to it.
TEST(CheckCommandLine, NeedsNoPlatformPlugin) {
  ScriptedServer server({Response(PageWithCard(CardSpans("更新至", "第1集")))},
                        ScriptedServer::Always());
  // An unknown QT_QPA_PLATFORM would stop a GUI application from starting. Success here shows the
  // check path never needs a platform plugin.
  const ProgramRun run = RunProgramWith(
      {"check", "甲"}, {{"TVCHECK_TEST_SEARCH_HOST",
                         "127.0.0.1:" + std::to_string(server.Port())},
                        {"QT_QPA_PLATFORM", "no-such-platform"}});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "甲\t更新至：第1集\n");
}

TEST(CheckCommandLine, HelpAndVersionWithoutADisplay) {
  for (const char* flag : {"--help", "-h", "--version", "-V"}) {
    // A closed port is used because help and version must not make any request.
    const ProgramRun run = Tvcheck(testing::ClosedPort(), {flag});
    EXPECT_EQ(run.exitCode, 0) << flag << run.err;
    EXPECT_EQ(run.err, "") << flag;
    // -V and --version print the version. -h and --help print usage.
    if (std::string(flag).find('V') != std::string::npos ||
        std::string(flag) == "--version") {
      // Version output is exactly two lines: the name with kVersion, then the attribution line.
      EXPECT_EQ(run.out, "tvcheck " + std::string(kVersion) +
                             "\nThis product uses the TMDB API but is not "
                             "endorsed or certified by TMDB.\n");
    } else {
      EXPECT_THAT(run.out, HasSubstr("用法：tvcheck"));
      EXPECT_THAT(run.out, HasSubstr("退出状态："));
      // Help must list 64 among the exit statuses, the code used for usage errors below.
      EXPECT_THAT(run.out, HasSubstr("64"));
    }
  }
}

TEST(CheckCommandLine, UsageErrorsExit64WithAUsageLine) {
  // Covers missing operands, unknown commands and options, negative or non-numeric intervals, a
  // missing option value, and options given to commands that do not take them.
  const std::vector<std::vector<std::string>> cases = {
      {"check"},
      {"bogus"},
      {"check", "--interval", "-1", "a"},
      {"check", "--interval", "soon", "a"},
      {"check", "--interval"},
      {"check", "--frobnicate", "a"},
      {"check", "--notify", "a"},
      {"check", "--source", "web", "a"},
      {"watch", "run", "--source", "search"},
      {"watch", "calendar", "海贼王"},
      {"watch"},
      {"watch", "frob"},
      {"watch", "list", "extra"},
      {"watch", "add"},
  };
  for (const auto& args : cases) {
    const ProgramRun run = Tvcheck(testing::ClosedPort(), args);
    // On a failure, args[0] alone often does not identify the case. The printed stderr shows which
    // one it was.
    EXPECT_EQ(run.exitCode, 64) << args[0] << " " << run.err;
    // A usage error writes only to stderr. Stdout stays empty, so scripts reading it get nothing.
    EXPECT_EQ(run.out, "");
    EXPECT_THAT(run.err, HasSubstr("用法：tvcheck"));
  }
}

// A missing or unreadable file yields an empty string, because the stream is left failed. Callers
// check for emptiness.
std::string ReadFile(const char* path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The manual covers what --help lists: every option and exit status.
TEST(ManPage, CoversTheOptionsAndExitStatuses) {
  const std::string man = ReadFile(TVCHECK_MAN_PAGE);
  // Fails at once if TVCHECK_MAN_PAGE names nothing readable, since every HasSubstr check below
  // would otherwise fail with no clear cause.
  ASSERT_FALSE(man.empty());
  for (const char* word : {"check", "watch add", "watch remove", "watch list",
                           "watch run", "json", "interval", "notify", "help",
                           "version", "XDG_DATA_HOME", "QT_LOGGING_RULES"}) {
    EXPECT_THAT(man, HasSubstr(word)) << word;
  }
  // Each exit status must appear as a bold ".B" entry in the man source.
  for (const char* status : {".B 0", ".B 1", ".B 2", ".B 3", ".B 64"}) {
    EXPECT_THAT(man, HasSubstr(status)) << status;
  }
  // groff reads it without a warning.
  const testing::ShellRun groff = testing::RunShell(
      std::string("groff -k -man -Tutf8 -ww -z ") + TVCHECK_MAN_PAGE + " 2>&1");
  EXPECT_EQ(groff.status, 0);
  EXPECT_EQ(groff.output, "");
}

TEST(DesktopEntry, ValidatesAndNamesTheIcon) {
  // desktop-file-validate reports problems on its output, so a clean file gives status 0 and no
  // text.
  const testing::ShellRun validate = testing::RunShell(
      std::string("desktop-file-validate ") + TVCHECK_DESKTOP_FILE + " 2>&1");
  EXPECT_EQ(validate.status, 0) << validate.output;
  EXPECT_EQ(validate.output, "");
  // The surrounding newlines require a whole line "Icon=tvcheck", not a longer value that merely
  // starts with it.
  EXPECT_THAT(ReadFile(TVCHECK_DESKTOP_FILE), HasSubstr("\nIcon=tvcheck\n"));
}

}  // namespace
}  // namespace tvcheck
