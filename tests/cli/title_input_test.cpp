// Titles from standard input through the real program: bounded in line
// length and count, read whole before anything is checked or written, and
// never echoed with their control characters.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFile>
#include <iostream>
#include <string>

#include "tests/cli/bangumi_cli_fixture.h"
#include "tests/cli/child_memory.h"

namespace tvcheck {
namespace {

using ::testing::HasSubstr;
using testing::Lines;
using testing::ProgramRun;

class TitleInputTest : public testing::CliWithBothSources {
 protected:
  // The command line that runs the program with this test's environment.
  std::string Command(const std::string& args) const {
    std::string line = "env";
    for (const auto& [name, value] : Env()) {
      line += " '" + name + "=" + value + "'";
    }
    return line + " '" + testing::TestProgram() + "' " + args;
  }
};

struct InputRow {
  const char* name;
  std::string input;
  int exitCode;
  std::string said;  // on stderr, in part; "" when accepted
};

std::string Many(std::size_t count) {
  std::string lines;
  for (std::size_t i = 0; i < count; ++i) {
    lines += "剧" + std::to_string(i) + "\n";
  }
  return lines;
}

class TitleInputTableTest : public TitleInputTest,
                            public ::testing::WithParamInterface<InputRow> {};

TEST_P(TitleInputTableTest, WatchAddAndCheck) {
  const InputRow& row = GetParam();
  const ProgramRun add = Tvcheck({"watch", "add", "-"}, row.input);
  EXPECT_EQ(add.exitCode, row.exitCode) << add.err;
  if (row.said.empty()) {
    EXPECT_EQ(add.err, "");
  } else {
    EXPECT_THAT(add.err, HasSubstr(row.said));
    EXPECT_EQ(add.out, "");
    // Nothing written: there was no list, and there is none.
    EXPECT_FALSE(QFile::exists(ListPath()));
    // Nothing asked either.
    const ProgramRun check = Tvcheck({"check", "-"}, row.input);
    EXPECT_EQ(check.exitCode, row.exitCode);
    EXPECT_THAT(check.err, HasSubstr(row.said));
    EXPECT_EQ(search_.RequestCount(), 0);
    EXPECT_EQ(bangumi_.RequestCount(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, TitleInputTableTest,
    ::testing::Values(
        InputRow{"LongestLine", std::string(4096, 'a') + "\n", 0, ""},
        InputRow{"LongestLineWithCrLf", std::string(4096, 'a') + "\r\n", 0, ""},
        InputRow{"LongestLineUnended", std::string(4096, 'a'), 0, ""},
        InputRow{"LineTooLong", "a\n\nb\n" + std::string(4097, 'a') + "\n", 64,
                 "标准输入第 4 行超过 4096 字节"},
        InputRow{"MostTitles", Many(10000) + "\n\n", 0, ""},
        InputRow{"TooManyTitles", "\n" + Many(10001), 64,
                 "标准输入第 10002 行：剧名超过 10000 个"}),
    [](const auto& row) { return std::string(row.param.name); });

// An endless stream is refused at its first line, soon and in little
// memory.
TEST_F(TitleInputTest, AnEndlessStreamIsRefusedSoon) {
  const testing::ShellRun run = testing::RunShell(
      "timeout 20 " + Command("watch add - < /dev/zero 2>&1"));
  EXPECT_EQ(run.status, 64) << run.output;
  EXPECT_THAT(run.output, HasSubstr("标准输入第 1 行超过 4096 字节"));
  EXPECT_FALSE(QFile::exists(ListPath()));
  std::cerr << "the program's peak resident size: " << testing::ChildPeakMiB()
            << " MiB\n";
  if (!testing::kSanitized) {
    EXPECT_LT(testing::ChildPeakMiB(), 50.0);
  }
}

// ESC and BEL in a title reach neither the echo of watch add nor, on a
// terminal, the progress line of watch run; the file keeps the title as
// given.
TEST_F(TitleInputTest, ControlCharactersNeverReachTheTerminal) {
  const std::string title =
      "A\x1b]0;x\x07"
      "B";
  const ProgramRun add = Tvcheck({"watch", "add", "-"}, title + "\n");
  EXPECT_EQ(add.exitCode, 0) << add.err;
  EXPECT_EQ(add.out, "已加入追剧列表：A ]0;x B\n");
  EXPECT_EQ(testing::Text(StoredEntries().at(0).toObject().value("title")),
            title);

  // A terminal on stderr, so that the progress line is drawn.
  const testing::ShellRun run = testing::RunShell(
      "script -qefc \"" + Command("watch run --interval 0") + "\" /dev/null");
  EXPECT_THAT(run.output, HasSubstr("[1/1] A ]0;x B"));
  EXPECT_THAT(run.output, ::testing::Not(HasSubstr("\x1b]")));
  EXPECT_THAT(run.output, ::testing::Not(HasSubstr("\x07")));
}

}  // namespace
}  // namespace tvcheck
