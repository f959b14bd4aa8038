// A pin the user changes while a watch run waits on Bangumi stands: the
// run's result, which belongs to the pin let go, is not recorded, and the
// run says so. Through the real programs, the run held in the middle of its
// look-up by the stand-in.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QJsonObject>
#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "tests/cli/bangumi_cli_fixture.h"

namespace tvcheck {
namespace {

using testing::ProgramRun;
using testing::Text;
using namespace std::chrono;

class PinDuringRunTest : public testing::CliWithBothSources {
 protected:
  void SetUp() override {
    CliWithBothSources::SetUp();
    bangumi_.SetSubjects(
        {testing::StandInSeries(400602, "葬送的芙莉莲", "Frieren", 28, 7,
                                2026y / October / 25),
         testing::StandInSeries(500001, "别的条目", "Other", 12, 3,
                                2026y / November / 29)});
    WriteList({QJsonObject{{"title", "芙莉莲"},
                           {"outcome", "airing"},
                           {"status", "更新至："},
                           {"episode", "第6集"},
                           {"source", "bangumi"},
                           {"numbering", "sort"},
                           {"subjectId", 400602}}});
  }

  // Starts a watch run, waits until it is held asking for episodes, does
  // what meanwhile says, then lets the run go on; the run's output.
  ProgramRun RunWhile(const std::vector<std::string>& meanwhile,
                      const std::vector<std::string>& runArgs) {
    bangumi_.HoldEpisodes();
    auto run = std::async(std::launch::async,
                          [this, runArgs] { return Tvcheck(runArgs); });
    EXPECT_TRUE(bangumi_.WaitForHeld(1, seconds(30)));
    const ProgramRun changed = Tvcheck(meanwhile);
    EXPECT_EQ(changed.exitCode, 0) << changed.err;
    bangumi_.ReleaseEpisodes();
    return run.get();
  }

  QJsonObject Stored() const { return StoredEntries().at(0).toObject(); }
};

TEST_F(PinDuringRunTest, AnUnpinMadeMeanwhileStands) {
  const ProgramRun run = RunWhile({"watch", "unpin", "芙莉莲"},
                                  {"watch", "run", "--interval", "0"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "芙莉莲\t未记录：检测期间关联已改变\n");
  EXPECT_EQ(Text(Stored().value("subjectId")), "null");
  EXPECT_EQ(Text(Stored().value("episode")), "第6集");
}

TEST_F(PinDuringRunTest, APinToAnotherSubjectMadeMeanwhileStands) {
  const ProgramRun run =
      RunWhile({"watch", "pin", "芙莉莲", "500001"},
               {"watch", "run", "--json", "--interval", "0"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const QJsonObject line =
      QJsonDocument::fromJson(QByteArray::fromStdString(run.out)).object();
  EXPECT_FALSE(line.value("recorded").toBool(true));
  EXPECT_FALSE(line.value("news").toBool(true));
  EXPECT_EQ(Text(Stored().value("subjectId")), "500001");
  EXPECT_EQ(Text(Stored().value("episode")), "第6集");

  // The next run asks the new pin and records it.
  const ProgramRun next = Tvcheck({"watch", "run", "--interval", "0"});
  EXPECT_EQ(next.exitCode, 0) << next.err;
  EXPECT_EQ(Text(Stored().value("episode")), "第3集");
}

}  // namespace
}  // namespace tvcheck
