// Where the user is, counted by the numbers Bangumi shows, through the real
// program: the recorded second half 455981 (main episodes 13-24, eps 12)
// while it airs and once it has finished, and a search card.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/bangumi_cli_fixture.h"

namespace tvcheck {
namespace {

using ::testing::HasSubstr;
using testing::Lines;
using testing::ProgramRun;
using testing::Text;

// Reads a recorded answer from beside the project as raw bytes; nullopt when the file cannot be
// opened, which SetUp turns into a skipped test rather than a failure.
std::optional<std::string> Recorded(const std::string& path) {
  std::ifstream file(std::string(TVCHECK_RECORDED_DIR) + "/" + path,
                     std::ios::binary);
  if (!file) return std::nullopt;
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// A line that is not a JSON object parses to an empty object, so a later value lookup reads as
// undefined instead of crashing the test.
QJsonObject Json(const std::string& line) {
  return QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
}

class ProgressTest : public testing::CliWithBothSources {
 protected:
  void SetUp() override {
    CliWithBothSources::SetUp();
    subject_ = Recorded("subjects/455981.json");
    episodes_ = Recorded("episodes/455981.all.json");
    if (!subject_ || !episodes_) {
      GTEST_SKIP() << "the recorded Bangumi answers are not beside the "
                      "project at " TVCHECK_RECORDED_DIR;
    }
    bangumi_.SetQuirks({.subjectBodies = {{455981, *subject_}},
                        .episodeBodies = {{455981, *episodes_}}});
  }

  // 魔王学院 pinned to the recorded subject and checked on the day.
  void CheckedOn(const std::string& day) {
    // The day must be set before the run, since the run judges airing or finished and the latest
    // episode by it; the pin comes first so the run asks the recorded subject.
    today_ = day;
    ASSERT_EQ(Tvcheck({"watch", "pin", "魔王学院", "455981"}).exitCode, 0);
    const ProgramRun run = Tvcheck({"watch", "run", "--interval", "0"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
  }

  std::string ListLine() const {
    // The list holds one entry, so its first line is the one under test; at() fails loudly if the
    // list printed nothing.
    return Lines(Tvcheck({"watch", "list"}).out).at(0);
  }
  QJsonObject ListJson() const {
    return Json(Lines(Tvcheck({"watch", "list", "--json"}).out).at(0));
  }
  // The --unseen list prints one line for the single entry when it has episodes left to watch, and
  // none otherwise.
  std::size_t UnseenLines() const {
    return Lines(Tvcheck({"watch", "list", "--unseen"}).out).size();
  }

  std::optional<std::string> subject_;
  std::optional<std::string> episodes_;
};

struct ProgressRow {
  const char* name;
  std::string day;
  std::string label;              // the result shown
  // The title is never marked seen when this is empty, so "seen" and "unseen" stay null in JSON.
  std::optional<long long> seen;  // none: never said
  std::string column;             // the line's last column; "" for none
  std::string unseen;             // JSON
};

class ProgressTableTest : public ProgressTest,
                          public ::testing::WithParamInterface<ProgressRow> {};

TEST_P(ProgressTableTest, CountsByEpisodeNumbers) {
  const ProgressRow& row = GetParam();
  CheckedOn(row.day);
  if (row.seen) {
    ASSERT_EQ(Tvcheck({"watch", "seen", "魔王学院", std::to_string(*row.seen)})
                  .exitCode,
              0);
  }
  const std::string line = ListLine();
  EXPECT_THAT(line, HasSubstr("\t" + row.label + "\t"));
  if (row.column.empty()) {
    EXPECT_THAT(line, ::testing::Not(HasSubstr("看")));
  } else {
    EXPECT_TRUE(line.ends_with("\t" + row.column)) << line;
  }
  const QJsonObject json = ListJson();
  EXPECT_EQ(Text(json.value("seen")),
            row.seen ? std::to_string(*row.seen) : "null");
  EXPECT_EQ(Text(json.value("unseen")), row.unseen);
  // A seen number beyond the latest gives 0, not a negative count: AiringSeen20 has latest 18 and
  // seen 20, so unseen is "0" and --unseen prints nothing.
  const bool waits = row.unseen != "null" && row.unseen != "0";
  EXPECT_EQ(UnseenLines(), waits ? 1u : 0u);
}

// Counts use Bangumi's sort numbers, not the label's count: airing on 2024-05-20 the latest is 18
// (15 seen leaves 3); finished, the latest is 24 even though the label says 全12集 (15 seen leaves
// 24-15 = 9, and 23 seen leaves 1).
INSTANTIATE_TEST_SUITE_P(
    Rows, ProgressTableTest,
    ::testing::Values(ProgressRow{"AiringSeen15", "2024-05-20",
                                  "更新至：第18集", 15, "未看 3 集", "3"},
                      ProgressRow{"AiringSeen20", "2024-05-20",
                                  "更新至：第18集", 20, "已看完", "0"},
                      ProgressRow{"AiringSeen23", "2024-05-20",
                                  "更新至：第18集", 23, "已看完", "0"},
                      ProgressRow{"AiringNeverSaid", "2024-05-20",
                                  "更新至：第18集", std::nullopt, "", "null"},
                      ProgressRow{"FinishedSeen15", "2024-09-20",
                                  "已完结：全12集", 15, "未看 9 集", "9"},
                      ProgressRow{"FinishedSeen20", "2024-09-20",
                                  "已完结：全12集", 20, "未看 4 集", "4"},
                      ProgressRow{"FinishedSeen23", "2024-09-20",
                                  "已完结：全12集", 23, "未看 1 集", "1"},
                      ProgressRow{"FinishedNeverSaid", "2024-09-20",
                                  "已完结：全12集", std::nullopt, "", "null"}),
    [](const auto& row) { return std::string(row.param.name); });

// Up to the latest: on the earlier day 23 stays 23; once finished, the
// latest is 24, not the count of 12.
TEST_F(ProgressTest, SeenWithoutAnEpisodeNeverLowers) {
  CheckedOn("2024-05-20");
  ASSERT_EQ(Tvcheck({"watch", "seen", "魔王学院", "23"}).exitCode, 0);
  // With no episode given, seen moves up to the latest but never below what is stored: latest 18 <
  // 23, so 23 stays.
  ProgramRun run = Tvcheck({"watch", "seen", "魔王学院"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "已记录：魔王学院 看到第23集，已看完\n");
  EXPECT_EQ(Text(ListJson().value("seen")), "23");

  // On the finished day the latest becomes 24, so the stored 23 leaves 1 unseen until a bare seen
  // raises it to 24.
  CheckedOn("2024-09-20");
  EXPECT_TRUE(ListLine().ends_with("\t未看 1 集")) << ListLine();
  run = Tvcheck({"watch", "seen", "魔王学院"});
  EXPECT_EQ(run.out, "已记录：魔王学院 看到第24集，已看完\n");
  EXPECT_EQ(Text(ListJson().value("seen")), "24");
  EXPECT_EQ(UnseenLines(), 0u);

  // An explicit episode may go back.
  run = Tvcheck({"watch", "seen", "魔王学院", "13"});
  // 24 - 13 = 11 left to watch.
  EXPECT_EQ(run.out, "已记录：魔王学院 看到第13集，未看 11 集\n");
}

// The search's card: its first number is the latest.
TEST_F(ProgressTest, ASearchCardCountsFromItsNumber) {
  search_.SetResponses({testing::Utf8Page(
      testing::PageWithCard(testing::CardSpans("更新至", "第1089集")))});
  ASSERT_EQ(Tvcheck({"watch", "add", "海贼王"}).exitCode, 0);
  ASSERT_EQ(Tvcheck({"watch", "run", "--interval", "0"}).exitCode, 0);
  ASSERT_EQ(Tvcheck({"watch", "seen", "海贼王", "1085"}).exitCode, 0);
  // The card's 1089 is the latest: 1089 - 1085 = 4 unseen.
  EXPECT_TRUE(ListLine().ends_with("\t未看 4 集")) << ListLine();
  EXPECT_EQ(Text(ListJson().value("unseen")), "4");
}

}  // namespace
}  // namespace tvcheck
