// The bounds on Bangumi's answers, met by the real program: a server that
// ignores offset and claims a huge total, a busy server that says when to
// come back (soon, or much later), an answer that drips past the deadline
// and one far too large to read; each ends within its bounds with its
// cause, in little memory, and the watch list keeps what it had.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include "tests/cli/bangumi_cli_fixture.h"
#include "tests/cli/child_memory.h"
#include "tests/support/streaming_server.h"

namespace tvcheck {
namespace {

using testing::ChildPeakMiB;
using testing::kSanitized;
using namespace std::chrono;
using ::testing::HasSubstr;
using testing::ProgramRun;
using testing::StandInSeries;

constexpr char kTitle[] = "葬送的芙莉莲";

class BangumiBoundsTest : public testing::CliWithBothSources {
 protected:
  void SetUp() override {
    CliWithBothSources::SetUp();
    bangumi_.SetSubjects(
        {StandInSeries(400602, kTitle, "葬送のフリーレン", 12, 12,
                       sys_days(2026y / November / 1), weeks(1))});
    // A stored result that a failure must leave as it is.
    WriteList({QJsonObject{{"title", kTitle},
                           {"outcome", "airing"},
                           {"status", "更新至："},
                           {"episode", "第6集"},
                           {"lastChecked", "2026-12-06T10:00:00Z"},
                           {"subjectId", 400602},
                           {"source", "bangumi"},
                           {"numbering", "sort"}}});
    before_ = StoredEntries();
  }

  // A watch run, timed.
  ProgramRun TimedRun(const std::map<std::string, std::string>& env,
                      milliseconds& took) {
    const auto started = steady_clock::now();
    ProgramRun run =
        testing::RunProgramWith({"watch", "run", "--interval", "0"}, env);
    took = duration_cast<milliseconds>(steady_clock::now() - started);
    return run;
  }

  QJsonArray before_;
};

TEST_F(BangumiBoundsTest, AServerThatIgnoresOffsetEndsAsUnreadable) {
  bangumi_.SetQuirks({.episodeTotal = 1000000000, .ignoreOffset = true});
  milliseconds took{};
  const ProgramRun run = TimedRun(Env(), took);
  EXPECT_EQ(run.exitCode, 2) << run.err;
  EXPECT_THAT(run.out, HasSubstr("Bangumi 未能检测：回答无法读取"));
  EXPECT_LT(took, seconds(10));
  EXPECT_EQ(StoredEntries(), before_);
  // The subject, then two pages: the second brought nothing new.
  EXPECT_EQ(bangumi_.RequestCount(), 3);
}

TEST_F(BangumiBoundsTest, ABusyServerIsAskedAgainAfterAShortWait) {
  bangumi_.SetQuirks({.busyFirst = 1, .retryAfter = "1"});
  milliseconds took{};
  const ProgramRun run = TimedRun(Env(), took);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, std::string(kTitle) + "\t更新至：第7集\t第6集 → 第7集\n");
  EXPECT_GE(took, seconds(1));
  EXPECT_EQ(bangumi_.RequestCount(), 3);
}

TEST_F(BangumiBoundsTest, AWaitTooLongIsAFailureThatNamesTheStatus) {
  for (const char* retryAfter : {"600", ""}) {
    SCOPED_TRACE(retryAfter);
    bangumi_.SetQuirks({.busyFirst = 1, .retryAfter = retryAfter});
    const int asked = bangumi_.RequestCount();
    milliseconds took{};
    const ProgramRun run = TimedRun(Env(), took);
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_THAT(run.out, HasSubstr("Bangumi 未能检测：返回错误（HTTP 429）"));
    EXPECT_LT(took, seconds(10));
    EXPECT_EQ(bangumi_.RequestCount(), asked + 1);
    EXPECT_EQ(StoredEntries(), before_);
  }
}

// Each case runs one program only, so that the children's peak is its own.
TEST_F(BangumiBoundsTest, AnAnswerFarTooLargeToReadTakesLittleMemory) {
  // Valid JSON of 15 MiB whose every value would have to be held.
  std::string values;
  values.reserve(std::size_t{15} << 20);
  while (values.size() < (std::size_t{15} << 20)) values += "0,";
  testing::StreamingServer huge(
      {.head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
               "Connection: close\r\n\r\n",
       .start = R"({"id":400602,"data":[)" + values,
       .fillerUnit = " ",
       .fillerBytes = 1,
       .end = "0]}"});
  std::map<std::string, std::string> env = Env();
  env["TVCHECK_TEST_BANGUMI_BASE"] = huge.Url("");
  milliseconds took{};
  const ProgramRun run = TimedRun(env, took);
  EXPECT_EQ(run.exitCode, 2) << run.err;
  EXPECT_THAT(run.out, HasSubstr("Bangumi 未能检测：回答无法读取"));
  EXPECT_EQ(StoredEntries(), before_);
  std::cerr << "the program's peak resident size: " << ChildPeakMiB()
            << " MiB\n";
  if (!kSanitized) {
    EXPECT_LT(ChildPeakMiB(), 100.0);
  }
}

TEST_F(BangumiBoundsTest, AnAnswerDrippingPastTheDeadlineEndsThere) {
  testing::StreamingServer drip(
      {.head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
               "Connection: close\r\n\r\n",
       .start = "{",
       .fillerUnit = " ",
       .stepBytes = 4,
       .pause = milliseconds(1000)});
  std::map<std::string, std::string> env = Env();
  env["TVCHECK_TEST_BANGUMI_BASE"] = drip.Url("");
  milliseconds took{};
  const ProgramRun run = TimedRun(env, took);
  EXPECT_EQ(run.exitCode, 2) << run.err;
  EXPECT_THAT(
      run.out,
      HasSubstr("Bangumi 未能检测：回答未能读完：超时（20 秒内未完成）"));
  EXPECT_GE(took, seconds(20));
  EXPECT_LT(took, seconds(30));
  EXPECT_EQ(StoredEntries(), before_);

  const ProgramRun alone =
      testing::RunProgramWith({"check", "--source", "bangumi", kTitle}, env);
  EXPECT_EQ(alone.out, std::string(kTitle) +
                           "\t检测失败：Bangumi 的回答未能读完。 超时（20 "
                           "秒内未完成）\n");
}

}  // namespace
}  // namespace tvcheck
