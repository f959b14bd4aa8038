// Where the user is in each series, through the real program: watch seen
// records it, watch list says how many episodes wait (text, JSON, only
// those with some left), and watch add reads titles from standard input.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <string>
#include <vector>

#include "tests/cli/bangumi_cli_fixture.h"

namespace tvcheck {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::Lines;
using testing::ProgramRun;
using testing::Text;

// Builds a stored list entry; a null outcome leaves out outcome, status and episode, which is how
// an entry that was never checked is stored, while seen is always written, even as JSON null.
QJsonObject Entry(const char* title, const char* outcome, const char* status,
                  const char* episode, QJsonValue seen) {
  QJsonObject entry{{"title", title}, {"seen", seen}};
  if (outcome != nullptr) {
    entry["outcome"] = outcome;
    entry["status"] = status;
    entry["episode"] = episode;
  }
  return entry;
}

// Stores the latest episode number beside the count, as a double. With it, a finished 全12集 entry
// that holds latestEpisode 24 and seen 20 lists as 未看 4 集.
QJsonObject WithLatest(QJsonObject entry, double latest) {
  entry["latestEpisode"] = latest;
  return entry;
}

// One row of the table: the entry under test and what the list should say about it. The seen and
// unseen fields are Text renderings of the JSON values, so "null" means absent or unknown.
struct SeenRow {
  const char* name;
  QJsonObject entry;
  std::string column;  // the last column of watch list, "" for none
  std::string seen;    // JSON
  std::string unseen;  // JSON
};

class SeenTableTest : public testing::CliWithBothSources,
                      public ::testing::WithParamInterface<SeenRow> {};

TEST_P(SeenTableTest, ListJsonAndUnseen) {
  const SeenRow& row = GetParam();
  WriteList({row.entry, Entry("其他", "airing", "更新至：", "第2集", 0)});
  const ProgramRun text = Tvcheck({"watch", "list"});
  ASSERT_EQ(text.exitCode, 0) << text.err;
  const std::string line = Lines(text.out).at(0);
  // With no count column, the line must not contain 看 anywhere, because both 未看 and 已看完 contain
  // it.
  if (row.column.empty()) {
    EXPECT_THAT(line, ::testing::Not(HasSubstr("看")));
  } else {
    EXPECT_TRUE(line.ends_with("\t" + row.column)) << line;
  }
  const QJsonObject json =
      QJsonDocument::fromJson(
          QByteArray::fromStdString(
              Lines(Tvcheck({"watch", "list", "--json"}).out).at(0)))
          .object();
  EXPECT_EQ(Text(json.value("seen")), row.seen);
  EXPECT_EQ(Text(json.value("unseen")), row.unseen);

  // --unseen: only entries with something left, with --json too.
  const bool left = row.unseen != "null" && row.unseen != "0";
  const ProgramRun unseen = Tvcheck({"watch", "list", "--unseen"});
  EXPECT_EQ(Lines(unseen.out).size(), left ? 2u : 1u) << unseen.out;
  const ProgramRun unseenJson =
      Tvcheck({"watch", "list", "--unseen", "--json"});
  EXPECT_EQ(Lines(unseenJson.out).size(), left ? 2u : 1u) << unseenJson.out;
}

// The HalfEpisode row expects 第12.5集 with seen 10 to give 2, and SeenAboveTheLatest expects seen
// 15 against 第12集 to give 0 and 已看完, not -3.
INSTANTIATE_TEST_SUITE_P(
    Rows, SeenTableTest,
    ::testing::Values(
        SeenRow{"Airing", Entry("甲", "airing", "更新至：", "第12集", 10),
                "未看 2 集", "10", "2"},
        SeenRow{
            "Finished",
            WithLatest(Entry("甲", "finished", "已完结：", "全25集", 25), 25),
            "已看完", "25", "0"},
        // A count stored before the latest number was kept is no number
        // to compare with: unknown until the next answer.
        SeenRow{"FinishedCountAlone",
                Entry("甲", "finished", "已完结：", "全25集", 20), "", "20",
                "null"},
        // A second half, finished: 全12集 counts 13-24.
        SeenRow{
            "FinishedSecondHalf",
            WithLatest(Entry("甲", "finished", "已完结：", "全12集", 20), 24),
            "未看 4 集", "20", "4"},
        SeenRow{"HalfEpisode",
                Entry("甲", "airing", "更新至：", "第12.5集", 10), "未看 2 集",
                "10", "2"},
        SeenRow{"NeverChecked", Entry("甲", nullptr, nullptr, nullptr, 3), "",
                "3", "null"},
        SeenRow{"NotStarted", Entry("甲", "airing", "更新至：", "未开播", 0),
                "", "0", "null"},
        SeenRow{"SeenAboveTheLatest",
                Entry("甲", "airing", "更新至：", "第12集", 15), "已看完", "15",
                "0"},
        SeenRow{"NoneSeenYet", Entry("甲", "airing", "更新至：", "第3集", 0),
                "未看 3 集", "0", "3"},
        SeenRow{"SeenNotSaid",
                Entry("甲", "airing", "更新至：", "第5集", QJsonValue::Null),
                "", "null", "null"}),
    [](const auto& row) { return std::string(row.param.name); });

class WatchSeenTest : public testing::CliWithBothSources {
 protected:
  // Returns an empty array when the file cannot be opened, so a before-and-after comparison still
  // works when no file exists.
  QByteArray FileBytes() const {
    QFile file(ListPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
};

// Traced on 甲 at 第12.5集: 10 leaves 2 unseen. The form 第11集 is accepted too. With no number, seen
// takes the latest whole episode, 12. A value of 0 reads as 还没开始看. A value of 30 is stored even
// though it is above the latest.
TEST_F(WatchSeenTest, RecordsAsGivenOrTheLatest) {
  WriteList({Entry("甲", "airing", "更新至：", "第12.5集", QJsonValue::Null),
             Entry("乙", nullptr, nullptr, nullptr, QJsonValue::Null)});
  ProgramRun run = Tvcheck({"watch", "seen", "甲", "10"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "已记录：甲 看到第10集，未看 2 集\n");
  run = Tvcheck({"watch", "seen", "甲", "第11集"});
  EXPECT_EQ(run.out, "已记录：甲 看到第11集，未看 1 集\n");
  run = Tvcheck({"watch", "seen", "甲"});
  EXPECT_EQ(run.out, "已记录：甲 看到第12集，已看完\n");
  run = Tvcheck({"watch", "seen", "甲", "0"});
  EXPECT_EQ(run.out, "已记录：甲 还没开始看，未看 12 集\n");
  run = Tvcheck({"watch", "seen", "甲", "30"});
  EXPECT_EQ(StoredEntries().at(0).toObject().value("seen").toInteger(), 30);

  // The snapshot is taken once, so every refused call below must leave the file byte for byte as
  // the accepted calls left it.
  const QByteArray before = FileBytes();
  struct Refused {
    std::vector<std::string> args;
    std::string said;
  } const refused[] = {
      {{"watch", "seen", "丙", "3"}, "不在追剧列表中：丙"},
      {{"watch", "seen", "乙"}, "还没有检测到集数"},
      {{"watch", "seen", "甲", "12.5"}, "“12.5”"},
      {{"watch", "seen", "甲", "第十集"}, "“第十集”"},
      {{"watch", "seen", "甲", "x"}, "“x”"},
      {{"watch", "seen"}, "没有给出剧名"},
      {{"watch", "seen", "甲", "1", "2"}, "多余的参数“2”"},
  };
  // A refusal exits 64 and prints nothing on standard output. The cases show that only whole
  // Arabic numbers, bare or in the 第N集 form, are accepted.
  for (const Refused& c : refused) {
    run = Tvcheck(c.args);
    EXPECT_EQ(run.exitCode, 64) << c.args.back();
    EXPECT_THAT(run.err, HasSubstr(c.said)) << c.args.back();
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(FileBytes(), before) << c.args.back();
  }
}

TEST_F(WatchSeenTest, AFileWithABadSeenIsUnreadable) {
  // A negative, fractional, string or boolean seen each makes the whole file unreadable: exit 3,
  // with the message naming the field.
  for (const QJsonValue& bad :
       {QJsonValue(-1), QJsonValue(2.5), QJsonValue("3"), QJsonValue(true)}) {
    WriteList({QJsonObject{{"title", "甲"}, {"seen", bad}}});
    const ProgramRun run = Tvcheck({"watch", "list"});
    EXPECT_EQ(run.exitCode, 3) << Text(bad);
    EXPECT_THAT(run.err, HasSubstr("\"seen\""));
  }
}

TEST_F(WatchSeenTest, WatchAddReadsTitlesFromStandardInput) {
  // Empty lines are skipped and a trailing \r is dropped, but a line of spaces is kept as a title,
  // so three entries are added in input order.
  const ProgramRun run = testing::RunProgramWith(
      {"watch", "add", "-"}, Env(), "海贼王\n\n  \r\n灌篮高手\r\n\n");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_THAT(Lines(run.out),
              ElementsAre("已加入追剧列表：海贼王", "已加入追剧列表：  ",
                          "已加入追剧列表：灌篮高手"));
  const QJsonArray entries = StoredEntries();
  ASSERT_EQ(entries.size(), 3);
  EXPECT_EQ(Text(entries.at(0).toObject().value("title")), "海贼王");
  EXPECT_EQ(Text(entries.at(2).toObject().value("title")), "灌篮高手");
}

}  // namespace
}  // namespace tvcheck
