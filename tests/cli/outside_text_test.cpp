// Text from the network drives no terminal: control characters in a card's
// groups, in a Bangumi subject's names and in an error body come out as
// spaces in check's text and JSON, in watch list and in the log; a title
// typed with a TAB keeps the line's columns.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <chrono>
#include <string>
#include <vector>

#include "tests/cli/bangumi_cli_fixture.h"

namespace tvcheck {
namespace {

using namespace std::chrono;
using ::testing::HasSubstr;
using testing::Lines;
using ::testing::Not;
using testing::ProgramRun;

// Control characters that a terminal acts on or that break a line apart:
// OSC (set the title) ended by BEL, CSI (colours), TAB, CR, and in UTF-8
// the C1 controls NEL and CSI.
const std::string kControls =
    "\x1b]0;pwned\x07|\x1b[31m|\t|\r|\xC2\x85|\xC2\x9B";

// Whether text holds a C0 control but for the line feeds and the column
// TABs allowed, DEL, or a C1 control.
bool HoldsControls(const std::string& text, std::size_t tabsAllowed) {
  std::size_t tabs = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\t') {
      ++tabs;
      continue;
    }
    if ((byte < 0x20 && byte != '\n') || byte == 0x7F) return true;
    if (byte == 0xC2 && i + 1 < text.size() &&
        static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      return true;
    }
  }
  return tabs > tabsAllowed;
}

class OutsideTextTest : public testing::CliWithBothSources {};

TEST_F(OutsideTextTest, ACardsGroupsArePrintedWithoutTheirControls) {
  search_.SetResponses({testing::Utf8Page(testing::PageWithCard(
      testing::CardSpans("更新至", "第1集" + kControls.substr(0, 19))))});
  // (A CR would end the card's pattern, and GBK holds no C1 control: the
  // search can bring the others.)
  const ProgramRun text = Tvcheck({"check", "海贼王"});
  EXPECT_EQ(text.exitCode, 0) << text.err;
  EXPECT_FALSE(HoldsControls(text.out, 1)) << text.out;
  EXPECT_EQ(text.out, "海贼王\t更新至：第1集 ]0;pwned | [31m| |\n");

  const ProgramRun json = Tvcheck({"check", "--json", "海贼王"});
  EXPECT_THAT(json.out, Not(HasSubstr("\\u001b")));
  EXPECT_THAT(json.out, Not(HasSubstr("\\t")));
  EXPECT_THAT(json.out, HasSubstr("\"第1集 ]0;pwned | [31m| |\""));
}

TEST_F(OutsideTextTest, BangumiNamesAndErrorBodiesToo) {
  testing::StandInSubject subject =
      testing::StandInSeries(8, "剧" + kControls, "Name" + kControls, 3, 3,
                             sys_days(2026y / December / 1), days(1));
  subject.aliases = {"剧名"};
  bangumi_.SetSubjects({subject});
  ASSERT_EQ(Tvcheck({"watch", "add", "剧名"}).exitCode, 0);
  std::map<std::string, std::string> env = Env();
  env["QT_LOGGING_RULES"] = "tvcheck.*.debug=true";
  const ProgramRun run =
      testing::RunProgramWith({"watch", "run", "--json"}, env);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_FALSE(HoldsControls(run.out, 0)) << run.out;
  EXPECT_THAT(run.out, Not(HasSubstr("\\u001b")));
  EXPECT_THAT(run.out, HasSubstr("\"name_cn\":\"剧 ]0;pwned | [31m| | | | \""));
  EXPECT_FALSE(HoldsControls(run.err, 0)) << run.err;
  EXPECT_THAT(run.err, HasSubstr("Bangumi: 2 requests, subject 8 Name ]0;"));

  const ProgramRun list = Tvcheck({"watch", "list"});
  EXPECT_FALSE(HoldsControls(list.out, 3)) << list.out;

  // An error body's words reach the log, made inert too.
  testing::ScriptedServer limited(
      {testing::HttpResponse(
          R"({"title":"Too Many\u001b]0;x\u0007","description":"wait\u009b"})",
          {"Content-Type: application/json"},
          "HTTP/1.1 429 Too Many Requests")},
      testing::ScriptedServer::Always());
  env["TVCHECK_TEST_BANGUMI_BASE"] = limited.Url("");
  const ProgramRun failed = testing::RunProgramWith({"check", "无此剧"}, env);
  EXPECT_EQ(failed.exitCode, 2);
  EXPECT_THAT(failed.err, HasSubstr("Too Many ]0;x : wait "));
  EXPECT_FALSE(HoldsControls(failed.err, 0)) << failed.err;
}

TEST_F(OutsideTextTest, ATitleTypedWithATabKeepsTheColumns) {
  search_.SetResponses({testing::Utf8Page(
      testing::PageWithCard(testing::CardSpans("更新至", "第2集")))});
  const ProgramRun run = Tvcheck({"check", "甲\t乙\r丙"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "甲 乙 丙\t更新至：第2集\n");
  ASSERT_EQ(Tvcheck({"watch", "add", "甲\t乙"}).exitCode, 0);
  EXPECT_EQ(Tvcheck({"watch", "list"}).out, "甲 乙\t尚未检测\n");
}

}  // namespace
}  // namespace tvcheck
