// Standard output that cannot be written, run through the real program from
// a shell: on a full disk (/dev/full) every command that prints says why and
// exits 74; a reader that stops reading early (| head -1) is no error.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/check/page_fixtures.h"
#include "tests/cli/program_run.h"
#include "tests/support/page_server.h"

namespace tvcheck {
namespace {

using testing::CardSpans;
using testing::PageServer;
using testing::PageWithCard;

const std::string kFull = "tvcheck: 无法写入标准输出：磁盘已满\n";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Ended {
  int status = -1;
  std::string err;  // what the program wrote on stderr
};

class StandardOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    ASSERT_EQ(Run("tvcheck watch add 甲 >/dev/null").status, 0);
  }

  // Runs a bash script in which the function tvcheck runs the program in
  // this test's environment (its own list, the loopback search service, no
  // settings file, at most a minute), its stderr kept; the script's exit
  // status and that stderr.
  Ended Run(const std::string& script) const {
    const std::string dir = home_.path().toStdString();
    const std::string file = dir + "/script.bash";
    std::ofstream(file) << "tvcheck() {\n"
                        << "  XDG_DATA_HOME='" << dir << "' "
                        << "XDG_CONFIG_HOME=/nonexistent/tvcheck-test-config "
                        << "TVCHECK_TEST_SEARCH_HOST=" << server_.HostAndPort()
                        << " LC_ALL=C timeout 60 '" << testing::TestProgram()
                        << "' \"$@\" 2>>'" << dir << "/err'\n"
                        << "}\n"
                        << "rm -f '" << dir << "/err'\n"
                        << script << "\n";
    Ended ended;
    ended.status = testing::RunShell("bash '" + file + "'").status;
    ended.err = ReadFile(dir + "/err");
    return ended;
  }

  QTemporaryDir home_;
  PageServer server_{PageWithCard(CardSpans("更新至", "第11集")),
                     "text/html; charset=utf-8"};
};

struct Printing {
  const char* name;
  const char* args;
};

class FullDiskTest : public StandardOutputTest,
                     public ::testing::WithParamInterface<Printing> {};

TEST_P(FullDiskTest, SaysWhyAndExits74) {
  const Ended ended =
      Run(std::string("tvcheck ") + GetParam().args + " >/dev/full; exit $?");
  EXPECT_EQ(ended.status, 74);
  EXPECT_EQ(ended.err, kFull);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, FullDiskTest,
    ::testing::Values(Printing{"Check", "check --interval 0 海贼王"},
                      Printing{"CheckJson", "check --json --interval 0 海贼王"},
                      Printing{"WatchAdd", "watch add 乙"},
                      Printing{"WatchRemove", "watch remove 甲"},
                      Printing{"WatchList", "watch list"},
                      Printing{"WatchListJson", "watch list --json"},
                      Printing{"WatchRun", "watch run --interval 0"},
                      Printing{"WatchCalendar", "watch calendar"},
                      Printing{"Help", "--help"},
                      Printing{"Version", "--version"}),
    [](const auto& row) { return std::string(row.param.name); });

// The titles after the first line that could not be written are not asked:
// nobody would read their answers.
TEST_F(StandardOutputTest, CheckStopsAtTheFirstFailedLine) {
  const Ended ended =
      Run("tvcheck check --interval 0 甲 乙 丙 >/dev/full; exit $?");
  EXPECT_EQ(ended.status, 74);
  EXPECT_EQ(ended.err, kFull);
  EXPECT_EQ(server_.RequestCount(), 1);
}

// bash gives a program ended by SIGPIPE the status 141.
TEST_F(StandardOutputTest, HelpIntoHeadIsNoError) {
  const Ended ended =
      Run("tvcheck --help | head -1 >/dev/null; exit ${PIPESTATUS[0]}");
  EXPECT_EQ(ended.status, 0);
  EXPECT_EQ(ended.err, "");
}

// Far more than a pipe holds: head has gone long before the last line.
TEST_F(StandardOutputTest, LongWatchListIntoHeadIsNoError) {
  ASSERT_EQ(Run("titles=()\n"
                "for i in $(seq 1000 4999); do "
                "titles+=(\"剧名$i一个相当长的名字用来占满管道\"); done\n"
                "tvcheck watch add \"${titles[@]}\" >/dev/null")
                .status,
            0);
  const Ended ended =
      Run("tvcheck watch list | head -1 >'" + home_.path().toStdString() +
          "/first'; exit ${PIPESTATUS[0]}");
  EXPECT_EQ(ended.status, 0);
  EXPECT_EQ(ended.err, "");
  EXPECT_THAT(ReadFile(home_.path().toStdString() + "/first"),
              ::testing::StartsWith("甲\t"));
}

}  // namespace
}  // namespace tvcheck
