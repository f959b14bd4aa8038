// A subject id out of the one range every reader keeps (1 to 2^53-1), in a
// search result, a subject or a collection, through the real program:
// Bangumi's answer is unreadable, and the watch list is left byte for byte
// as it was, and still reads.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonObject>
#include <string>

#include "tests/cli/bangumi_cli_fixture.h"

namespace tvcheck {
namespace {

using ::testing::HasSubstr;
using testing::ProgramRun;
using testing::StandInCollected;
using testing::StandInUser;

enum class Where { kSearch, kSubject, kCollection };

struct IdRow {
  const char* name;
  Where where;
  std::string id;  // as the JSON writes it
};

std::string SubjectJson(const std::string& id) {
  return R"({"id":)" + id +
         R"(,"type":2,"name":"Kenja","name_cn":"贤者","eps":1})";
}

class IdRangeTest : public testing::CliWithBothSources,
                    public ::testing::WithParamInterface<IdRow> {
 protected:
  QByteArray FileBytes() const {
    QFile file(ListPath());
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
  }
};

TEST_P(IdRangeTest, IsUnreadableAndNeverStored) {
  const IdRow& row = GetParam();
  // Searched for, or pinned to the subject whose answer is out of range.
  WriteList({row.where == Where::kSubject
                 ? QJsonObject{{"title", "钉住的"}, {"subjectId", 455981}}
                 : QJsonObject{{"title", "贤者"}}});
  const QByteArray before = FileBytes();
  ProgramRun run;
  switch (row.where) {
    case Where::kSearch:
      bangumi_.SetQuirks({.searchBody = R"({"total":1,"limit":10,"offset":0,)"
                                        R"("data":[)" +
                                        SubjectJson(row.id) + "]}"});
      run = Tvcheck({"check", "贤者"});
      EXPECT_EQ(run.exitCode, 2) << run.out;
      EXPECT_THAT(run.out, HasSubstr("Bangumi 未能检测：回答无法读取"));
      run = Tvcheck({"watch", "run", "--interval", "0"});
      break;
    case Where::kSubject:
      bangumi_.SetQuirks({.subjectBodies = {{455981, SubjectJson(row.id)}}});
      run = Tvcheck({"watch", "pin", "贤者", "455981"});
      EXPECT_EQ(run.exitCode, 2) << run.err;
      EXPECT_THAT(run.err, HasSubstr("Bangumi 的回答无法读取"));
      EXPECT_EQ(FileBytes(), before);
      run = Tvcheck({"watch", "run", "--interval", "0"});
      break;
    case Where::kCollection:
      // The stand-in has the subject, so that its page lists it.
      bangumi_.SetSubjects({{.id = std::stoll(row.id), .nameCn = "贤者"}});
      bangumi_.SetUsers({StandInUser{
          "fan", {StandInCollected{.subjectId = std::stoll(row.id)}}}});
      run = Tvcheck({"watch", "import", "--bangumi", "fan"});
      break;
  }
  EXPECT_EQ(run.exitCode, 2) << run.out << run.err;
  EXPECT_EQ(FileBytes(), before);
  const ProgramRun list = Tvcheck({"watch", "list"});
  EXPECT_EQ(list.exitCode, 0) << list.err;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, IdRangeTest,
    ::testing::Values(
        IdRow{"SearchZero", Where::kSearch, "0"},
        IdRow{"SearchPast2To53", Where::kSearch, "9007199254740992"},
        IdRow{"SearchNegative", Where::kSearch, "-1"},
        IdRow{"SubjectZero", Where::kSubject, "0"},
        IdRow{"SubjectPast2To53", Where::kSubject, "9007199254740992"},
        IdRow{"SubjectNegative", Where::kSubject, "-1"},
        IdRow{"CollectionZero", Where::kCollection, "0"},
        IdRow{"CollectionPast2To53", Where::kCollection, "9007199254740992"},
        IdRow{"CollectionNegative", Where::kCollection, "-1"}),
    [](const auto& row) { return std::string(row.param.name); });

class IdFileTest : public testing::CliWithBothSources {};

// The largest id is kept, and a hand-written id past it makes the file
// unreadable, as any bad value does.
TEST_F(IdFileTest, HoldsTheSameRange) {
  WriteList({QJsonObject{{"title", "甲"}, {"subjectId", 9007199254740991LL}}});
  EXPECT_EQ(Tvcheck({"watch", "list"}).exitCode, 0);
  QFile file(ListPath());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(R"({"version":1,"entries":[{"title":"甲",)"
             R"("subjectId":9007199254740992}]})");
  file.close();
  const ProgramRun run = Tvcheck({"watch", "list"});
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_THAT(run.err, HasSubstr("\"subjectId\""));
}

}  // namespace
}  // namespace tvcheck
