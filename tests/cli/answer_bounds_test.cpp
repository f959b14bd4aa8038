// The bounds on the search's answer, met by the real program: an answer
// that never ends, fast or in drips, ends the check at the size limit or at
// the deadline (the real ones), with the message that says so, and the
// program's memory stays small whatever the service sends, a card as long
// as the limit included.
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
#include <iostream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "tests/check/page_fixtures.h"
#include "tests/cli/child_memory.h"
#include "tests/cli/program_run.h"
#include "tests/support/streaming_server.h"

namespace tvcheck {
namespace {

using std::chrono::seconds;
using testing::ChildPeakMiB;
using ::testing::ElementsAre;
using testing::kSanitized;
using testing::Lines;
using testing::ProgramRun;
using testing::StreamingServer;
using testing::StreamingServerOptions;

constexpr char kIncomplete[] = "检测失败：搜索服务的回答未能读完。";
constexpr char kTooLarge[] = "回答过大（超过 16 MiB）";
constexpr char kPastDeadline[] = "超时（30 秒内未完成）";

// The start of a results page that holds no card.
constexpr char kPageStart[] = "<html><head><title>甲</title></head><body>";

// The search alone: these are the bounds of its answer.
std::map<std::string, std::string> Env(const StreamingServer& server) {
  return {{"TVCHECK_TEST_SEARCH_HOST", server.HostAndPort()},
          {"XDG_CONFIG_HOME", testing::SearchOnlyConfigHome()},
          {"LC_ALL", "C"}};
}

struct AnswerCase {
  std::string name;
  StreamingServerOptions server;
  std::string line;  // what the check prints, after the title and a tab
  int exitCode;
  seconds least, most;  // how long the check may take
};

void PrintTo(const AnswerCase& c, std::ostream* out) { *out << c.name; }

class LongAnswerTest : public ::testing::TestWithParam<AnswerCase> {};

// Each case runs one program only, so that the children's peak is its own.
TEST_P(LongAnswerTest, EndsWithinTheBoundsInLittleMemory) {
  const AnswerCase& c = GetParam();
  StreamingServer server(c.server);
  const auto started = std::chrono::steady_clock::now();
  const ProgramRun run = testing::RunProgramWith({"check", "甲"}, Env(server));
  const auto took = std::chrono::steady_clock::now() - started;
  ASSERT_FALSE(run.crashed) << run.err;
  EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
  EXPECT_EQ(run.out, "甲\t" + c.line + "\n");
  EXPECT_GE(took, c.least);
  EXPECT_LT(took, c.most);
  std::cerr << "the program's peak resident size: " << ChildPeakMiB()
            << " MiB\n";
  if (kSanitized) {
    std::cerr << "the peak memory is not checked in a sanitized build\n";
  } else {
    EXPECT_LT(ChildPeakMiB(), 100.0);
  }
}

const std::string kUtf8Head =
    "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"
    "Connection: close\r\n\r\n";

INSTANTIATE_TEST_SUITE_P(
    Answers, LongAnswerTest,
    ::testing::Values(
        // The costliest page to convert: declared UTF-8, and after its start
        // not a byte of ASCII but characters and bytes no UTF-8 has.
        AnswerCase{"EndlessPastTheSizeLimit",
                   {.head = kUtf8Head,
                    .start = kPageStart,
                    .fillerUnit = "更新至\xFF\xFE第"},
                   std::string(kIncomplete) + " " + kTooLarge,
                   2,
                   seconds(0),
                   seconds(30)},
        AnswerCase{"FourBytesASecondPastTheDeadline",
                   {.start = kPageStart,
                    .stepBytes = 4,
                    .pause = std::chrono::milliseconds(1000)},
                   std::string(kIncomplete) + " " + kPastDeadline,
                   2,
                   seconds(30),
                   seconds(40)},
        // A card as long as a page may be: the page and the regex's copies
        // of the card must not all be held at once.
        AnswerCase{"CardAsLongAsThePageMayBe",
                   {.head = kUtf8Head,
                    .start = "<html>" + std::string(testing::kCardStart) +
                             testing::CardSpans("更新至", "第12集"),
                    .fillerBytes = (std::size_t{16} << 20) - 1024,
                    .end = std::string(testing::kCardEnd) + "</html>"},
                   "更新至：第12集",
                   0,
                   seconds(0),
                   seconds(30)}),
    [](const auto& answer) { return answer.param.name; });

// A watch run whose answer is cut off at the size limit keeps the stored
// result of the entry, as any failed fetch does.
TEST(WatchRunAnswerBounds, AnAnswerCutOffKeepsTheStoredResult) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  ASSERT_TRUE(QDir().mkpath(home.path() + "/tvcheck"));
  const QString path = home.path() + "/tvcheck/watchlist.json";
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        "{\"version\": 1, \"entries\": [{\"title\": \"甲\", "
        "\"outcome\": \"airing\", \"status\": \"更新至：\", "
        "\"episode\": \"第5集\", \"lastChecked\": \"2026-12-01T10:00:00Z\"}]}");
  }
  StreamingServer server({.start = kPageStart});
  std::map<std::string, std::string> env = Env(server);
  env["XDG_DATA_HOME"] = home.path().toStdString();
  const ProgramRun run =
      testing::RunProgramWith({"watch", "run", "--interval", "0"}, env);
  ASSERT_FALSE(run.crashed) << run.err;
  EXPECT_EQ(run.exitCode, 2) << run.err;
  EXPECT_THAT(Lines(run.out),
              ElementsAre("甲\t" + std::string(kIncomplete) + " " + kTooLarge));

  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QJsonArray entries = QJsonDocument::fromJson(file.readAll())
                                 .object()
                                 .value("entries")
                                 .toArray();
  ASSERT_EQ(entries.size(), 1);
  const QJsonObject entry = entries[0].toObject();
  EXPECT_EQ(entry.value("title").toString(), "甲");
  EXPECT_EQ(entry.value("outcome").toString(), "airing");
  EXPECT_EQ(entry.value("status").toString(), "更新至：");
  EXPECT_EQ(entry.value("episode").toString(), "第5集");
  EXPECT_EQ(entry.value("lastChecked").toString(), "2026-12-01T10:00:00Z");
}

}  // namespace
}  // namespace tvcheck
