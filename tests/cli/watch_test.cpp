// The watch commands of the real program, run as child processes on real
// files in a temporary XDG_DATA_HOME against a loopback search service whose
// page changes between runs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "frontend/watch_entry_text.h"
#include "frontend/watch_list.h"
#include "frontend/watch_list_file.h"
#include "frontend/watch_list_format.h"
#include "tests/check/page_fixtures.h"
#include "tests/cli/program_run.h"
#include "tests/support/page_server.h"
#include "tests/support/scripted_server.h"

namespace tvcheck {
namespace {

using testing::CardSpans;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::Lines;
using testing::PageServer;
using testing::PageWithCard;
using testing::ProgramRun;

// The content type sent with every page the loopback servers return in this file.
constexpr char kHtml[] = "text/html; charset=utf-8";

// Gives each test its own temporary data home and its own loopback page server, and runs the
// program as a child process pointed at both, so tests share no list file and no server state.
class WatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    // Every test starts with an airing card at episode 11. Tests that expect a change call Serve
    // again before the run that should see it.
    Serve("更新至", "第11集");
  }

  // Replaces the page the server answers with. Runs started after this call see the new card, and
  // earlier stored results stay in the list file.
  void Serve(const std::string& status, const std::string& episode) {
    server_.SetPage(PageWithCard(CardSpans(status, episode)), kHtml);
  }

  // Puts the list under the temporary home and sends searches to the loopback server instead of
  // the real host. LC_ALL=C keeps the locale of the test machine from changing the output.
  std::map<std::string, std::string> Env() const {
    return {{"XDG_DATA_HOME", home_.path().toStdString()},
            {"XDG_CONFIG_HOME", testing::SearchOnlyConfigHome()},
            {"TVCHECK_TEST_SEARCH_HOST", server_.HostAndPort()},
            {"LC_ALL", "C"}};
  }

  // Each call is a separate process that reads the list file as the previous call left it, so the
  // steps of a test build on one another.
  ProgramRun Tvcheck(const std::vector<std::string>& args) const {
    return testing::RunProgramWith(args, Env());
  }

  // This is where the program is expected to keep the list: the tvcheck folder under
  // XDG_DATA_HOME.
  QString ListPath() const {
    return home_.path() + QStringLiteral("/tvcheck/watchlist.json");
  }

  // Returns empty bytes when the file is missing or cannot be opened, so a comparison with
  // expected bytes fails instead of throwing. A missing file and an empty file look the same here.
  QByteArray FileBytes() const {
    QFile file(ListPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // Parses the file with the same ParseWatchList the program uses. On a parse error it records a
  // non-fatal failure and returns an empty list, so later size checks fail with the parse message
  // shown.
  WatchList StoredList() const {
    auto parsed = ParseWatchList(FileBytes(), ListPath());
    if (auto* error = std::get_if<WatchListError>(&parsed)) {
      ADD_FAILURE() << error->message.toStdString();
      return {};
    }
    return std::get<WatchList>(parsed);
  }

  // Creates the tvcheck folder first, because the program may never have run. The ASSERT only
  // leaves this helper, not the calling test.
  void WriteFile(const QByteArray& bytes) const {
    QDir().mkpath(home_.path() + QStringLiteral("/tvcheck"));
    QFile file(ListPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }

  // Removed together with everything the program wrote when the fixture is destroyed.
  QTemporaryDir home_;
  // Starts with an empty body; SetUp puts the real card in place.
  PageServer server_{"", kHtml};
};

// Invalid JSON gives an empty object, so each value() check on it fails instead of crashing.
QJsonObject Json(const std::string& line) {
  return QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
}

TEST_F(WatchTest, AnEmptyListSaysSoOnStderr) {
  for (const char* command : {"list", "run"}) {
    const ProgramRun run = Tvcheck({"watch", command});
    EXPECT_EQ(run.exitCode, 0) << command;
    EXPECT_EQ(run.out, "") << command;
    EXPECT_THAT(run.err, HasSubstr("追剧列表是空的")) << command;
  }
  // Neither reading command creates the file when the list is empty.
  EXPECT_FALSE(QFile::exists(ListPath()));
}

TEST_F(WatchTest, AddListAndRunReportWhatChanged) {
  ProgramRun run = Tvcheck({"watch", "add", "海贼王", "灌篮高手"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_THAT(Lines(run.out), ElementsAre("已加入追剧列表：海贼王",
                                          "已加入追剧列表：灌篮高手"));
  // A snapshot of the bytes, so the next check can show that a duplicate add leaves the file
  // untouched, not just its content.
  const QByteArray afterAdd = FileBytes();
  run = Tvcheck({"watch", "add", "海贼王"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "已在追剧列表中：海贼王\n");
  EXPECT_EQ(FileBytes(), afterAdd);

  run = Tvcheck({"watch", "list"});
  EXPECT_THAT(Lines(run.out),
              ElementsAre("海贼王\t尚未检测", "灌篮高手\t尚未检测"));

  // --interval 0 drops the pause between titles, so the run takes only as long as the requests.
  run = Tvcheck({"watch", "run", "--interval", "0"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_THAT(Lines(run.out),
              ElementsAre("海贼王\t更新至：第11集\t首次检测",
                          "灌篮高手\t更新至：第11集\t首次检测"));
  // Output goes to a pipe here, so no progress line is written; ProgressLineOnATerminal covers the
  // terminal case.
  EXPECT_EQ(run.err, "");  // no terminal: no progress line

  // Nothing new: no third column.
  run = Tvcheck({"watch", "run", "--interval", "0"});
  // The same page as the previous run gives an unchanged result, so the line has only two columns.
  EXPECT_THAT(Lines(run.out), ElementsAre("海贼王\t更新至：第11集",
                                          "灌篮高手\t更新至：第11集"));

  // Moving the page from episode 11 to 12 makes every entry changed on the next run.
  Serve("更新至", "第12集");
  run = Tvcheck({"watch", "run", "--interval", "0", "--json"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 2u);
  QJsonObject first = Json(lines[0]);
  EXPECT_EQ(first.value("title").toString(), "海贼王");
  EXPECT_EQ(first.value("outcome").toString(), "airing");
  EXPECT_EQ(first.value("episode").toString(), "第12集");
  EXPECT_TRUE(first.value("changed").toBool());
  // The previous status is reported as it was stored, with its trailing colon.
  EXPECT_EQ(first.value("previousStatus").toString(), "更新至：");
  EXPECT_EQ(first.value("previousEpisode").toString(), "第11集");
  // message is null because the fetch succeeded.
  EXPECT_TRUE(first.value("message").isNull());

  // A finished card makes the third column say finished instead of showing the episode transition.
  Serve("已完结", "全13集");
  run = Tvcheck({"watch", "run", "--interval", "0"});
  EXPECT_THAT(Lines(run.out), ElementsAre("海贼王\t已完结：全13集\t已完结",
                                          "灌篮高手\t已完结：全13集\t已完结"));

  run = Tvcheck({"watch", "list", "--json"});
  lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 2u);
  first = Json(lines[0]);
  EXPECT_EQ(first.value("outcome").toString(), "finished");
  EXPECT_EQ(first.value("status").toString(), "已完结：");
  EXPECT_EQ(first.value("episode").toString(), "全13集");
  // The trailing Z shows lastChecked is written in UTC.
  EXPECT_TRUE(first.value("lastChecked").toString().endsWith('Z'));

  // A title that is not in the list is reported on its own line and does not stop the removal of
  // the other title.
  run = Tvcheck({"watch", "remove", "海贼王", "不存在"});
  EXPECT_THAT(Lines(run.out),
              ElementsAre("已移出追剧列表：海贼王", "不在追剧列表中：不存在"));
  const WatchList list = StoredList();
  ASSERT_EQ(list.entries.size(), 1u);
  EXPECT_EQ(list.entries[0].title, "灌篮高手");
}

// On a terminal, stderr shows which entry is being checked; the lines on
// stdout stay as they are. script(1) gives the run a terminal.
TEST_F(WatchTest, ProgressLineOnATerminal) {
  Tvcheck({"watch", "add", "甲", "乙"});
  // script -qec runs the quoted command under a pseudo-terminal and writes its typescript to
  // /dev/null. The environment is passed as NAME=value words in front of the program.
  std::string command = "script -qec '";
  for (const auto& [name, value] : Env()) {
    command += name + "=" + value + " ";
  }
  command += std::string(testing::TestProgram()) +
             " watch run --interval 0' /dev/null";
  // What the terminal showed, stdout and stderr mixed, comes back in one output string.
  const testing::ShellRun run = testing::RunShell(command);
  const std::string& terminal = run.output;
  EXPECT_EQ(run.status, 0) << terminal;
  // The progress line has the form [i/n] followed by the title, counting from 1 up to the number
  // of entries.
  EXPECT_THAT(terminal, HasSubstr("[1/2] 甲"));
  EXPECT_THAT(terminal, HasSubstr("[2/2] 乙"));
  EXPECT_THAT(terminal, HasSubstr("甲\t更新至：第11集\t首次检测"));
}

TEST_F(WatchTest, AFailedFetchKeepsTheStoredResult) {
  Tvcheck({"watch", "add", "甲", "乙"});
  Tvcheck({"watch", "run", "--interval", "0"});
  const WatchList before = StoredList();

  // The body does not matter here; the 503 status line is what makes the fetch fail.
  server_.SetPage("<html>busy</html>", kHtml,
                  "HTTP/1.1 503 Service Unavailable");
  const ProgramRun run = Tvcheck({"watch", "run", "--interval", "0"});
  // When every fetch fails, the exit status is 2.
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_THAT(Lines(run.out),
              ElementsAre("甲\t检测失败：搜索服务返回错误（HTTP 503）。",
                          "乙\t检测失败：搜索服务返回错误（HTTP 503）。"));
  const WatchList after = StoredList();
  ASSERT_EQ(after.entries.size(), 2u);
  // Outcome, episode and time are all kept from the previous successful run.
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(after.entries[i].outcome, before.entries[i].outcome);
    EXPECT_EQ(after.entries[i].episode, "第11集");
    EXPECT_EQ(after.entries[i].lastChecked, before.entries[i].lastChecked);
  }
  // Then the service comes back: nothing is reported as new.
  Serve("更新至", "第11集");
  // The stored episode is still 11, so once the page is back the run reports no change and prints
  // no third column.
  EXPECT_THAT(Lines(Tvcheck({"watch", "run", "--interval", "0"}).out),
              ElementsAre("甲\t更新至：第11集", "乙\t更新至：第11集"));
}

// Blocked by the second title: the third is never asked, both keep their
// stored results, and the next run asks again.
TEST_F(WatchTest, ABlockedAnswerEndsTheRequestsOfTheRun) {
  Tvcheck({"watch", "add", "甲", "乙", "丙"});
  Tvcheck({"watch", "run", "--interval", "0"});
  const WatchList before = StoredList();

  // Answers requests in order: the first gets an airing card at episode 12, the second gets the
  // verification page, and there is no third answer.
  testing::ScriptedServer blocking(
      {testing::Utf8Page(PageWithCard(CardSpans("更新至", "第12集"))),
       testing::Utf8Page("<html><head><title>百度安全验证</title></head>"
                         "</html>")});
  // A copy of the environment in which only the search host points at the scripted server.
  std::map<std::string, std::string> env = Env();
  env["TVCHECK_TEST_SEARCH_HOST"] =
      "127.0.0.1:" + std::to_string(blocking.Port());
  const ProgramRun run =
      testing::RunProgramWith({"watch", "run", "--interval", "0"}, env);
  EXPECT_EQ(run.exitCode, 2) << run.err;
  // The blocked title's line ends with the address that was blocked, and the title after it is
  // marked as not checked.
  EXPECT_THAT(Lines(run.out),
              ElementsAre("甲\t更新至：第12集\t第11集 → 第12集",
                          "乙\t检测失败：搜索服务要求安全验证，请稍后再试。 " +
                              blocking.Url("/s?wd=%E4%B9%99"),
                          "丙\t未检测：搜索服务要求安全验证"));
  // Two requests prove the third title was never sent.
  EXPECT_EQ(blocking.RequestCount(), 2);
  const WatchList after = StoredList();
  ASSERT_EQ(after.entries.size(), 3u);
  EXPECT_EQ(after.entries[0].episode, "第12集");
  // Both the blocked title and the skipped title keep their earlier episode and time.
  for (std::size_t i = 1; i < 3; ++i) {
    EXPECT_EQ(after.entries[i].episode, "第11集");
    EXPECT_EQ(after.entries[i].lastChecked, before.entries[i].lastChecked);
  }
  // This run goes back to the fixture's server and succeeds, so the block was not stored.
  EXPECT_EQ(Tvcheck({"watch", "run", "--interval", "0"}).exitCode, 0);
}

// The exit statuses follow check's: a title without a card gives 1.
TEST_F(WatchTest, ExitStatusAsCheck) {
  Tvcheck({"watch", "add", "甲"});
  server_.SetPage(testing::PageWithoutCard(), kHtml);
  const ProgramRun run = Tvcheck({"watch", "run", "--interval", "0"});
  EXPECT_EQ(run.exitCode, 1);
  // The third column says first check because the entry had no earlier result.
  EXPECT_EQ(run.out, "甲\t请输入正确的电视剧/动漫名\t首次检测\n");
}

TEST_F(WatchTest, ADamagedFileIsLeftAsItWas) {
  // One file with broken syntax and one with an unknown version number.
  const QByteArray cases[] = {
      "{\"version\": 1, \"entries\": [ {\"title\": \"甲\"},\n  oops ]}",
      "{\"version\": 7, \"entries\": []}",
  };
  for (const QByteArray& damaged : cases) {
    WriteFile(damaged);
    // Every command, reading or writing, has to refuse the damaged file.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"watch", "add", "乙"},
                                               {"watch", "remove", "甲"},
                                               {"watch", "list"},
                                               {"watch", "run"}}) {
      const ProgramRun run = Tvcheck(args);
      // Exit 3 is the file-error status, and the message names the file's path.
      EXPECT_EQ(run.exitCode, 3) << args[1];
      EXPECT_THAT(run.err, HasSubstr(ListPath().toStdString())) << args[1];
      EXPECT_EQ(run.out, "");
      // Checked after each command, so no command repairs or rewrites the file.
      EXPECT_EQ(FileBytes(), damaged);
    }
  }
  // No search request was made, so watch run stops before it fetches anything.
  EXPECT_EQ(server_.RequestCount(), 0);
}

TEST_F(WatchTest, AListHeldByAnotherProcessIsNotWritten) {
  Tvcheck({"watch", "add", "甲"});
  const QByteArray before = FileBytes();
  // The list's lock is the list path with .lock added; this test process holds it for the rest of
  // the test.
  QLockFile lock(ListPath() + QStringLiteral(".lock"));
  // A timeout of 0 makes tryLock fail at once instead of waiting. The holder is alive, so the lock
  // is not stale.
  ASSERT_TRUE(lock.tryLock(0));
  // The program has to give up with exit 3 instead of waiting for the lock.
  const ProgramRun run = Tvcheck({"watch", "add", "乙"});
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_THAT(run.err, HasSubstr("另一个进程"));
  EXPECT_EQ(FileBytes(), before);
}

// A kill in the middle of a run leaves a whole file, with what was saved
// before it.
TEST_F(WatchTest, KillDuringARunLeavesAValidFile) {
  Tvcheck({"watch", "add", "甲", "乙", "丙"});
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const auto& [name, value] : Env()) {
    env.insert(QString::fromStdString(name), QString::fromStdString(value));
  }
  process.setProcessEnvironment(env);
  // The 30-second pause starts after the first result, so the kill lands while the program is
  // waiting.
  process.start(QString::fromUtf8(testing::TestProgram()),
                {"watch", "run", "--interval", "30"});
  ASSERT_TRUE(process.waitForStarted());
  // The first result is printed after it was saved; then comes the pause.
  QByteArray out;
  // Reads until the first full line arrives, or until 20 seconds pass with no output.
  while (!out.contains('\n') && process.waitForReadyRead(20000)) {
    out += process.readAllStandardOutput();
  }
  ASSERT_TRUE(out.contains('\n'));
  // SIGKILL lets the program do no cleanup, so the file has to be whole already.
  process.kill();  // SIGKILL
  process.waitForFinished();

  const WatchList list = StoredList();
  ASSERT_EQ(list.entries.size(), 3u);
  // Only the first entry was saved; the second still has no outcome.
  EXPECT_EQ(list.entries[0].outcome, CheckOutcomeKind::kAiring);
  EXPECT_FALSE(list.entries[1].outcome.has_value());
  // No .lock file is left behind, so the list lock was released after the save and not held
  // through the pause.
  EXPECT_FALSE(QFile::exists(ListPath() + QStringLiteral(".lock")));
}

// A run in a terminal waits while another process runs over the list (the
// tray, a window), says so, and runs once the other has ended.
TEST_F(WatchTest, ARunWaitsForAnotherProcessesRun) {
  Tvcheck({"watch", "add", "甲"});
  // The run lock is a separate file from the list lock, so holding it blocks runs but not adds.
  QLockFile runLock(ListPath() + QStringLiteral(".run.lock"));
  runLock.setStaleLockTime(0);
  ASSERT_TRUE(runLock.tryLock(0));
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const auto& [name, value] : Env()) {
    env.insert(QString::fromStdString(name), QString::fromStdString(value));
  }
  process.setProcessEnvironment(env);
  process.start(QString::fromUtf8(testing::TestProgram()), {"watch", "run"});
  ASSERT_TRUE(process.waitForStarted());
  // Still running after 1.5 seconds, with no request made, means the program is waiting for the
  // run lock.
  EXPECT_FALSE(process.waitForFinished(1500));
  EXPECT_EQ(server_.RequestCount(), 0);
  runLock.unlock();
  ASSERT_TRUE(process.waitForFinished(20000));
  EXPECT_EQ(process.exitCode(), 0);
  // The waiting notice is printed once, not once per retry.
  EXPECT_EQ(process.readAllStandardError().toStdString(),
            "tvcheck: 另一个检测正在检测追剧列表，等它结束后开始\n");
  EXPECT_EQ(process.readAllStandardOutput().toStdString(),
            "甲\t更新至：第11集\t首次检测\n");
  EXPECT_EQ(server_.RequestCount(), 1);
}

// Two runs at once, and a title added from a third process meanwhile: both
// runs finish (or the second says the list is busy), and nothing is lost.
TEST_F(WatchTest, TwoRunsAtOnceAndAnAddMeanwhileLoseNothing) {
  std::vector<std::string> titles = {"watch", "add"};
  // Six entries with the interval below give the two runs time to overlap.
  for (int i = 0; i < 6; ++i) titles.push_back("剧" + std::to_string(i));
  Tvcheck(titles);

  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const auto& [name, value] : Env()) {
    env.insert(QString::fromStdString(name), QString::fromStdString(value));
  }
  QProcess runs[2];
  for (QProcess& run : runs) {
    run.setProcessEnvironment(env);
    run.start(QString::fromUtf8(testing::TestProgram()),
              {"watch", "run", "--interval", "0.2"});
    ASSERT_TRUE(run.waitForStarted());
  }
  // An add made while runs are saving has to succeed and survive their saves.
  const ProgramRun add = Tvcheck({"watch", "add", "新剧"});
  EXPECT_EQ(add.exitCode, 0) << add.err;
  for (QProcess& run : runs) {
    ASSERT_TRUE(run.waitForFinished(60000));
    // Exit 3 is accepted for a run that found the list busy.
    EXPECT_TRUE(run.exitCode() == 0 || run.exitCode() == 3)
        << run.readAllStandardError().toStdString();
  }
  const WatchList list = StoredList();
  // Seven entries mean no run's save overwrote the added title.
  ASSERT_EQ(list.entries.size(), 7u);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(list.entries[i].title, "剧" + std::to_string(i));
    // Every original title ends up checked, whichever run did the check.
    EXPECT_EQ(list.entries[i].outcome, CheckOutcomeKind::kAiring);
  }
  EXPECT_EQ(list.entries[6].title, "新剧");
}

// An entry edited by hand to hold a result but no time: listed as it is,
// and the next run fills the time in.
TEST_F(WatchTest, AHandEditedResultWithoutATimeIsListed) {
  WriteFile(
      "{\"version\": 1, \"entries\": [{\"title\": \"海贼王\", "
      "\"outcome\": \"airing\", \"status\": \"更新至：\", "
      "\"episode\": \"第5集\"}]}");
  ProgramRun run = Tvcheck({"watch", "list"});
  // Missing times are handled without a crash before the output is checked.
  ASSERT_FALSE(run.crashed);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // With no lastChecked there is no time column.
  EXPECT_EQ(run.out, "海贼王\t更新至：第5集\n");

  run = Tvcheck({"watch", "list", "--json"});
  ASSERT_FALSE(run.crashed);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // The whole output is one line; the trailing newline does not stop the JSON parse.
  const QJsonObject entry = Json(run.out);
  EXPECT_EQ(entry.value("outcome").toString(), "airing");
  EXPECT_EQ(entry.value("episode").toString(), "第5集");
  EXPECT_TRUE(entry.value("lastChecked").isNull());
  EXPECT_TRUE(entry.value("lastChanged").isNull());

  run = Tvcheck({"watch", "run", "--interval", "0"});
  EXPECT_EQ(run.out, "海贼王\t更新至：第11集\t第5集 → 第11集\n") << run.err;
  // Splits the list line on tabs. The last part keeps the line's newline, which is why the pattern
  // below ends in \n.
  const std::vector<std::string> columns = [&] {
    std::vector<std::string> parts;
    std::string line = Tvcheck({"watch", "list"}).out;
    for (std::size_t tab; (tab = line.find('\t')) != std::string::npos;) {
      parts.push_back(line.substr(0, tab));
      line.erase(0, tab + 1);
    }
    parts.push_back(line);
    return parts;
  }();
  ASSERT_EQ(columns.size(), 3u);
  EXPECT_EQ(columns[1], "更新至：第11集");
  // The run filled in the time, shown to the minute.
  EXPECT_THAT(columns[2],
              ::testing::MatchesRegex(
                  "[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}\n"));
}

// Runs the program on a shell script: setup (sh commands, run as root in the
// data home $D with $H a home folder, and inside a mount namespace of the
// script's own when mounts is set), then the program with args. What it
// printed, stderr included, ends with "exit <status>". asNobody runs the
// program as the user nobody when the test runs as root, who would be let in
// anywhere.
struct Script {
  // Runs as sh with set -e, so a failing setup step stops the script before the program runs.
  std::string setup;
  bool mounts = false;
  bool asNobody = false;
  // Placed after XDG_DATA_HOME on the env command line, so a name given here overrides the
  // default.
  std::map<std::string, std::string> env;
};

// Wraps text in single quotes for sh and writes each embedded quote as '\'', so it's becomes
// 'it'\''s'.
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text)
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Adds a second temporary folder, $H, that holds the generated script and any home folder a test
// builds.
class WatchFileTest : public WatchTest {
 protected:
  // Empty when the script cannot run here, with why in skipped_.
  std::string RunScript(const Script& script,
                        const std::vector<std::string>& args) {
    // As root, unshare -m is enough; otherwise -r maps the user to root in a new user namespace so
    // that mounts are allowed.
    const bool root = geteuid() == 0;
    // A trial unshare shows whether this machine allows mount namespaces before any test depends
    // on one.
    if (script.mounts &&
        testing::RunShell(std::string(root ? "unshare -m" : "unshare -rm") +
                          " true 2>&1")
                .status != 0) {
      skipped_ = "no mount namespace here (unshare -m)";
      return "";
    }
    if (script.asNobody && root &&
        testing::RunShell("setpriv --version 2>&1").status != 0) {
      skipped_ = "no setpriv to run as nobody";
      return "";
    }
    // A checkout in a private folder (mktemp -d makes one) keeps nobody
    // from the program itself.
    if (script.asNobody && root &&
        testing::RunShell("setpriv --reuid=65534 --regid=65534 "
                          "--clear-groups test -x " +
                          Quoted(testing::TestProgram()) + " 2>&1")
                .status != 0) {
      // Runs as root could not stand in for nobody here, so the case is skipped.
      skipped_ = "nobody cannot reach the program in this checkout";
      return "";
    }
    // set +e after the setup lets the program's own exit status reach the echo at the end.
    std::string text = "set -e\nD=" + Quoted(home_.path().toStdString()) +
                       "\nH=" + Quoted(scratch_.path().toStdString()) +
                       "\ncd \"$D\"\n" + script.setup + "\nset +e\n";
    // chmod 755 lets nobody enter the data home that root created.
    if (script.asNobody && root) {
      text += "chmod 755 \"$D\"\n";
      text += "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    }
    // env applies its assignments in order, so an entry from script.env with the same name wins.
    text += "env XDG_DATA_HOME=\"$D\" LC_ALL=C";
    for (const auto& [name, value] : script.env) {
      text += " " + name + "=" + Quoted(value);
    }
    text += " " + std::string(testing::TestProgram());
    for (const std::string& arg : args) text += " " + Quoted(arg);
    // Stderr is merged into the output, and the last line always reports the program's exit
    // status.
    text += " 2>&1\necho \"exit $?\"\n";
    // The script goes into a file instead of onto the command line, which avoids another layer of
    // quoting.
    const QString file = scratch_.filePath("script.sh");
    QFile out(file);
    // Returns empty here without setting skipped_.
    if (!out.open(QIODevice::WriteOnly)) return "";
    out.write(QByteArray::fromStdString(text));
    out.close();
    // With mounts, the whole script runs in its own namespace, so its mounts vanish when it exits.
    const std::string shell =
        script.mounts ? (root ? "unshare -m sh " : "unshare -rm sh ") : "sh ";
    return testing::RunShell(shell + file.toStdString()).output;
  }

  QTemporaryDir scratch_;
  // Set only when RunScript returns empty because this machine lacks what the script needs.
  std::string skipped_;
};

// A relative XDG_DATA_HOME is not a place: the list goes to
// ~/.local/share, and nothing appears below the folder the program starts in.
TEST_F(WatchFileTest, ARelativeDataHomeIsIgnored) {
  for (const char* relative : {"rel", "./rel", "rel/sub"}) {
    SCOPED_TRACE(relative);
    for (const char* folder : {"/home", "/start"}) {
      // Clears what the previous iteration left behind.
      QDir(scratch_.path() + folder).removeRecursively();
    }
    QDir().mkpath(scratch_.path() + "/home");
    QDir().mkpath(scratch_.path() + "/start");
    Script script;
    // Starting in $H/start means a relative data home would resolve below this folder.
    script.setup = "cd \"$H/start\"";
    // HOME points into the scratch folder, so the fallback ~/.local/share is checked there.
    script.env = {{"HOME", scratch_.path().toStdString() + "/home"}};
    // The script's own XDG_DATA_HOME comes first; the relative one wins.
    script.env["XDG_DATA_HOME"] = relative;
    const std::string out = RunScript(script, {"watch", "add", "甲"});
    EXPECT_THAT(out, HasSubstr("已加入追剧列表：甲\nexit 0"));
    // Nothing was created relative to the folder the program started in.
    EXPECT_FALSE(QFileInfo::exists(scratch_.path() + "/start/rel"));
    // Read with WatchListFile, so the test parses the file the same way the program does.
    const auto read = WatchListFile(scratch_.path() +
                                    "/home/.local/share/tvcheck/watchlist.json")
                          .Read();
    ASSERT_TRUE(std::holds_alternative<WatchList>(read));
    ASSERT_EQ(std::get<WatchList>(read).entries.size(), 1u);
    EXPECT_EQ(std::get<WatchList>(read).entries[0].title, "甲");
  }
}

// What went wrong with the file is said in Chinese, with the file named.
TEST_F(WatchFileTest, FileErrorsSayTheirCause) {
  const std::string list = ListPath().toStdString();
  const std::string folder = home_.path().toStdString() + "/tvcheck";
  // Writes a valid, empty list.
  const char* kWritten =
      "echo '{\"version\": 1, \"entries\": []}' > tvcheck/watchlist.json";
  struct Case {
    const char* name;
    std::string setup;
    const char* command;
    std::string said;  // the whole message after "tvcheck: "
    // The case needs mount commands in its own namespace.
    bool mounts = false;
    // As root, permission bits do not apply, so this case runs the program as nobody.
    bool asNobody = false;
  };
  const Case cases[] = {
      {"a folder where the list should be", "mkdir -p tvcheck/watchlist.json",
       "list", "无法读取追剧列表 " + list + "：是一个目录"},
      {"a folder where the list should be", "mkdir -p tvcheck/watchlist.json",
       "add", "无法读取追剧列表 " + list + "：是一个目录"},
      {"a file where the folder should be", "echo x > tvcheck", "list",
       "无法读取追剧列表 " + list + "：路径中有一项不是目录"},
      {"a file where the folder should be", "echo x > tvcheck", "add",
       "无法创建追剧列表所在的文件夹 " + folder + "：路径中有一项不是目录"},
      {"a list no one may read",
       std::string("mkdir -m 755 tvcheck; ") + kWritten +
           "; chmod 000 tvcheck/watchlist.json",
       "list", "无法读取追剧列表 " + list + "：没有权限", false, true},
      {"a folder no one may write",
       std::string("mkdir tvcheck; ") + kWritten + "; chmod 555 tvcheck", "add",
       "无法锁定追剧列表 " + list + "：不能创建 " + list + ".lock（没有权限）",
       false, true},
      {"a read-only file system",
       std::string("mount -t tmpfs tmpfs \"$D\"; cd \"$D\"; mkdir tvcheck; ") +
           kWritten + "; mount -o remount,ro \"$D\"",
       "add",
       "无法锁定追剧列表 " + list + "：不能创建 " + list +
           ".lock（只读文件系统）",
       true},
      {"a read-only file system without the folder",
       "mount -t tmpfs -o ro tmpfs \"$D\"", "add",
       "无法创建追剧列表所在的文件夹 " + folder + "：只读文件系统", true},
      // One page left: the lock takes it, and the new list finds none.
      {"a full disk",
       std::string("mount -t tmpfs -o size=64k tmpfs \"$D\"; cd \"$D\"; mkdir "
                   "tvcheck; ") +
           kWritten +
           "; head -c 4096 /dev/zero > spare; "
           "cat /dev/zero > filler 2>/dev/null || true; rm spare",
       "add", "无法写入追剧列表 " + list + "：磁盘已满", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ", watch " + c.command);
    std::vector<std::string> args = {"watch", c.command};
    // add needs a title, and list takes none.
    if (args[1] == "add") args.push_back("甲");
    const std::string out = RunScript({.setup = c.setup,
                                       .mounts = c.mounts,
                                       .asNobody = c.asNobody,
                                       .env = {}},
                                      args);
    // A skipped case is reported on stderr and does not count as a failure.
    if (out.empty() && !skipped_.empty()) {
      std::fprintf(stderr, "skipped %s: %s\n", c.name, skipped_.c_str());
      continue;
    }
    // Exactly one message line followed by exit 3, with no other output.
    EXPECT_EQ(out, "tvcheck: " + c.said + "\nexit 3\n");
    // Undone for the next case: mounts went with their namespace.
    testing::RunShell("chmod -R u+rwx " + Quoted(home_.path().toStdString()) +
                      "; rm -rf " + Quoted(folder));
  }
}

}  // namespace
}  // namespace tvcheck
