// The watch commands of the real program, run as child processes on real
// files in a temporary XDG_DATA_HOME against a loopback search service whose
// page changes between runs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "frontend/watch_list.h"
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

constexpr char kHtml[] = "text/html; charset=utf-8";

class WatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    Serve("更新至", "第11集");
  }

  void Serve(const std::string& status, const std::string& episode) {
    server_.SetPage(PageWithCard(CardSpans(status, episode)), kHtml);
  }

  std::map<std::string, std::string> Env() const {
    return {{"XDG_DATA_HOME", home_.path().toStdString()},
            {"TVCHECK_TEST_SEARCH_HOST", server_.HostAndPort()},
            {"LC_ALL", "C"}};
  }

  ProgramRun Tvcheck(const std::vector<std::string>& args) const {
    return testing::RunProgramWith(args, Env());
  }

  QString ListPath() const {
    return home_.path() + QStringLiteral("/tvcheck/watchlist.json");
  }

  QByteArray FileBytes() const {
    QFile file(ListPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  WatchList StoredList() const {
    auto parsed = ParseWatchList(FileBytes(), ListPath());
    if (auto* error = std::get_if<WatchListError>(&parsed)) {
      ADD_FAILURE() << error->message.toStdString();
      return {};
    }
    return std::get<WatchList>(parsed);
  }

  void WriteFile(const QByteArray& bytes) const {
    QDir().mkpath(home_.path() + QStringLiteral("/tvcheck"));
    QFile file(ListPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }

  QTemporaryDir home_;
  PageServer server_{"", kHtml};
};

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
  EXPECT_FALSE(QFile::exists(ListPath()));
}

TEST_F(WatchTest, AddListAndRunReportWhatChanged) {
  ProgramRun run = Tvcheck({"watch", "add", "海贼王", "灌篮高手"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_THAT(Lines(run.out), ElementsAre("已加入追剧列表：海贼王",
                                          "已加入追剧列表：灌篮高手"));
  const QByteArray afterAdd = FileBytes();
  run = Tvcheck({"watch", "add", "海贼王"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "已在追剧列表中：海贼王\n");
  EXPECT_EQ(FileBytes(), afterAdd);

  run = Tvcheck({"watch", "list"});
  EXPECT_THAT(Lines(run.out),
              ElementsAre("海贼王\t尚未检测", "灌篮高手\t尚未检测"));

  run = Tvcheck({"watch", "run", "--interval", "0"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_THAT(Lines(run.out),
              ElementsAre("海贼王\t更新至：第11集\t首次检测",
                          "灌篮高手\t更新至：第11集\t首次检测"));
  EXPECT_EQ(run.err, "");  // no terminal: no progress line

  // Nothing new: no third column.
  run = Tvcheck({"watch", "run", "--interval", "0"});
  EXPECT_THAT(Lines(run.out), ElementsAre("海贼王\t更新至：第11集",
                                          "灌篮高手\t更新至：第11集"));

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
  EXPECT_EQ(first.value("previousStatus").toString(), "更新至：");
  EXPECT_EQ(first.value("previousEpisode").toString(), "第11集");
  EXPECT_TRUE(first.value("message").isNull());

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
  EXPECT_TRUE(first.value("lastChecked").toString().endsWith('Z'));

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
  std::string command = "script -qec '";
  for (const auto& [name, value] : Env()) {
    command += name + "=" + value + " ";
  }
  command += std::string(testing::TestProgram()) +
             " watch run --interval 0' /dev/null";
  const testing::ShellRun run = testing::RunShell(command);
  const std::string& terminal = run.output;
  EXPECT_EQ(run.status, 0) << terminal;
  EXPECT_THAT(terminal, HasSubstr("[1/2] 甲"));
  EXPECT_THAT(terminal, HasSubstr("[2/2] 乙"));
  EXPECT_THAT(terminal, HasSubstr("甲\t更新至：第11集\t首次检测"));
}

TEST_F(WatchTest, AFailedFetchKeepsTheStoredResult) {
  Tvcheck({"watch", "add", "甲", "乙"});
  Tvcheck({"watch", "run", "--interval", "0"});
  const WatchList before = StoredList();

  server_.SetPage("<html>busy</html>", kHtml,
                  "HTTP/1.1 503 Service Unavailable");
  const ProgramRun run = Tvcheck({"watch", "run", "--interval", "0"});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_THAT(Lines(run.out),
              ElementsAre("甲\t检测失败：搜索服务返回错误（HTTP 503）。",
                          "乙\t检测失败：搜索服务返回错误（HTTP 503）。"));
  const WatchList after = StoredList();
  ASSERT_EQ(after.entries.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(after.entries[i].outcome, before.entries[i].outcome);
    EXPECT_EQ(after.entries[i].episode, "第11集");
    EXPECT_EQ(after.entries[i].lastChecked, before.entries[i].lastChecked);
  }
  // Then the service comes back: nothing is reported as new.
  Serve("更新至", "第11集");
  EXPECT_THAT(Lines(Tvcheck({"watch", "run", "--interval", "0"}).out),
              ElementsAre("甲\t更新至：第11集", "乙\t更新至：第11集"));
}

// Blocked by the second title: the third is never asked, both keep their
// stored results, and the next run asks again.
TEST_F(WatchTest, ABlockedAnswerEndsTheRequestsOfTheRun) {
  Tvcheck({"watch", "add", "甲", "乙", "丙"});
  Tvcheck({"watch", "run", "--interval", "0"});
  const WatchList before = StoredList();

  testing::ScriptedServer blocking(
      {testing::Utf8Page(PageWithCard(CardSpans("更新至", "第12集"))),
       testing::Utf8Page("<html><head><title>百度安全验证</title></head>"
                         "</html>")});
  std::map<std::string, std::string> env = Env();
  env["TVCHECK_TEST_SEARCH_HOST"] =
      "127.0.0.1:" + std::to_string(blocking.Port());
  const ProgramRun run =
      testing::RunProgramWith({"watch", "run", "--interval", "0"}, env);
  EXPECT_EQ(run.exitCode, 2) << run.err;
  EXPECT_THAT(Lines(run.out),
              ElementsAre("甲\t更新至：第12集\t第11集 → 第12集",
                          "乙\t检测失败：搜索服务要求安全验证，请稍后再试。 " +
                              blocking.Url("/s?wd=%E4%B9%99"),
                          "丙\t未检测：搜索服务要求安全验证"));
  EXPECT_EQ(blocking.RequestCount(), 2);
  const WatchList after = StoredList();
  ASSERT_EQ(after.entries.size(), 3u);
  EXPECT_EQ(after.entries[0].episode, "第12集");
  for (std::size_t i = 1; i < 3; ++i) {
    EXPECT_EQ(after.entries[i].episode, "第11集");
    EXPECT_EQ(after.entries[i].lastChecked, before.entries[i].lastChecked);
  }
  EXPECT_EQ(Tvcheck({"watch", "run", "--interval", "0"}).exitCode, 0);
}

// The exit statuses follow check's: a title without a card gives 1.
TEST_F(WatchTest, ExitStatusAsCheck) {
  Tvcheck({"watch", "add", "甲"});
  server_.SetPage(testing::PageWithoutCard(), kHtml);
  const ProgramRun run = Tvcheck({"watch", "run", "--interval", "0"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "甲\t请输入正确的电视剧/动漫名\t首次检测\n");
}

TEST_F(WatchTest, ADamagedFileIsLeftAsItWas) {
  const QByteArray cases[] = {
      "{\"version\": 1, \"entries\": [ {\"title\": \"甲\"},\n  oops ]}",
      "{\"version\": 7, \"entries\": []}",
  };
  for (const QByteArray& damaged : cases) {
    WriteFile(damaged);
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"watch", "add", "乙"},
                                               {"watch", "remove", "甲"},
                                               {"watch", "list"},
                                               {"watch", "run"}}) {
      const ProgramRun run = Tvcheck(args);
      EXPECT_EQ(run.exitCode, 3) << args[1];
      EXPECT_THAT(run.err, HasSubstr(ListPath().toStdString())) << args[1];
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(FileBytes(), damaged);
    }
  }
  EXPECT_EQ(server_.RequestCount(), 0);
}

TEST_F(WatchTest, AListHeldByAnotherProcessIsNotWritten) {
  Tvcheck({"watch", "add", "甲"});
  const QByteArray before = FileBytes();
  QLockFile lock(ListPath() + QStringLiteral(".lock"));
  ASSERT_TRUE(lock.tryLock(0));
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
  process.start(QString::fromUtf8(testing::TestProgram()),
                {"watch", "run", "--interval", "30"});
  ASSERT_TRUE(process.waitForStarted());
  // The first result is printed after it was saved; then comes the pause.
  QByteArray out;
  while (!out.contains('\n') && process.waitForReadyRead(20000)) {
    out += process.readAllStandardOutput();
  }
  ASSERT_TRUE(out.contains('\n'));
  process.kill();  // SIGKILL
  process.waitForFinished();

  const WatchList list = StoredList();
  ASSERT_EQ(list.entries.size(), 3u);
  EXPECT_EQ(list.entries[0].outcome, CheckOutcomeKind::kAiring);
  EXPECT_FALSE(list.entries[1].outcome.has_value());
  EXPECT_FALSE(QFile::exists(ListPath() + QStringLiteral(".lock")));
}

// Two runs at once, and a title added from a third process meanwhile: both
// runs finish (or the second says the list is busy), and nothing is lost.
TEST_F(WatchTest, TwoRunsAtOnceAndAnAddMeanwhileLoseNothing) {
  std::vector<std::string> titles = {"watch", "add"};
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
  const ProgramRun add = Tvcheck({"watch", "add", "新剧"});
  EXPECT_EQ(add.exitCode, 0) << add.err;
  for (QProcess& run : runs) {
    ASSERT_TRUE(run.waitForFinished(60000));
    EXPECT_TRUE(run.exitCode() == 0 || run.exitCode() == 3)
        << run.readAllStandardError().toStdString();
  }
  const WatchList list = StoredList();
  ASSERT_EQ(list.entries.size(), 7u);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(list.entries[i].title, "剧" + std::to_string(i));
    EXPECT_EQ(list.entries[i].outcome, CheckOutcomeKind::kAiring);
  }
  EXPECT_EQ(list.entries[6].title, "新剧");
}

}  // namespace
}  // namespace tvcheck
