// --help, the English and the Chinese manual and the README list the same
// commands and options: those of the argument table, which --help is made
// from. The manuals are read as groff renders them, and render without a
// warning.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/options.h"
#include "cli/usage.h"
#include "tests/cli/program_run.h"
#include "version.h"

namespace tvcheck {
namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAreArray;

struct Manual {
  const char* name;
  std::string path;
  // Section headings as the manual writes them.
  const char* synopsis;
  const char* commands;
  const char* options;
  const char* exitStatus;
  // How it writes the usage's placeholders.
  std::map<std::string, std::string> placeholders;
};

void PrintTo(const Manual& manual, std::ostream* out) { *out << manual.name; }

std::vector<Manual> Manuals() {
  const std::string dir = TVCHECK_MAN_DIR;
  return {
      {"English",
       dir + "/man1/tvcheck.1",
       "SYNOPSIS",
       "COMMANDS",
       "OPTIONS",
       "EXIT STATUS",
       {{"秒", "SECONDS"},
        {"剧名…", "TITLE..."},
        {"剧名", "TITLE"},
        {"条目", "SUBJECT"},
        {"集数", "EPISODE"},
        {"服务", "SERVICE"},
        {"用户名", "USER"}}},
      {"Chinese",
       dir + "/zh_CN/man1/tvcheck.1",
       "概述",
       "命令",
       "选项",
       "退出状态",
       {}},
  };
}

// Longer words first, so that "剧名…" is replaced before "剧名".
std::string Replaced(std::string text,
                     const std::map<std::string, std::string>& words) {
  std::vector<std::pair<std::string, std::string>> ordered(words.begin(),
                                                           words.end());
  std::ranges::stable_sort(ordered, [](const auto& a, const auto& b) {
    return a.first.size() > b.first.size();
  });
  for (const auto& [from, to] : ordered) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
      text.replace(at, from.size(), to);
    }
  }
  return text;
}

// The usage lines of --help, with a manual's placeholders.
std::vector<std::string> Synopsis(
    const std::map<std::string, std::string>& placeholders) {
  std::vector<std::string> lines;
  for (const std::string& line : cli::SynopsisLines()) {
    lines.push_back(Replaced(line, placeholders));
  }
  return lines;
}

// The manual as plain text, in lines long enough never to break.
std::vector<std::string> Rendered(const std::string& path) {
  return testing::Lines(
      testing::RunShell("groff -k -man -Tutf8 -rLL=400n -P-cbou " + path +
                        " 2>&1")
          .output);
}

// The lines of a section, without their indentation.
std::vector<std::string> Section(const std::vector<std::string>& page,
                                 const std::string& heading) {
  std::vector<std::string> lines;
  bool inside = false;
  for (const std::string& line : page) {
    if (!line.empty() && line[0] != ' ') {
      inside = line == heading;
      continue;
    }
    if (inside && !line.empty()) lines.push_back(line);
  }
  return lines;
}

// The tags of a section's items: the lines indented by seven, where the tags
// stand (an item's text is indented further).
std::vector<std::string> Tags(const std::vector<std::string>& section) {
  std::vector<std::string> tags;
  for (const std::string& line : section) {
    if (line.starts_with("       ") && line[7] != ' ') {
      tags.push_back(line.substr(7));
    }
  }
  return tags;
}

// The options a tag names: its first words that start with "-".
std::vector<std::string> OptionsOf(const std::string& tag) {
  std::vector<std::string> options;
  std::istringstream words(tag);
  std::string word;
  while (words >> word && word.starts_with("-")) {
    if (word.ends_with(",")) word.pop_back();
    options.push_back(word);
  }
  return options;
}

std::vector<std::string> TableOptionsAndFlags() {
  std::vector<std::string> names;
  for (const cli::OptionInfo& option : cli::Options()) {
    names.emplace_back(option.name);
  }
  for (const cli::FlagInfo& flag : cli::Flags()) {
    names.emplace_back(flag.shortName);
    names.emplace_back(flag.name);
  }
  return names;
}

std::vector<std::string> TableCommands() {
  std::vector<std::string> words;
  for (const cli::CommandInfo& command : cli::Commands()) {
    words.emplace_back(command.words);
  }
  return words;
}

// The exit statuses --help lists, in its order: the numbers that start its
// lines under 退出状态.
std::vector<std::string> HelpExitStatuses() {
  const std::vector<std::string> help = testing::Lines(cli::HelpText());
  std::vector<std::string> statuses;
  auto line = std::ranges::find(help, "退出状态：");
  if (line == help.end()) return statuses;
  for (++line; line != help.end() && !line->empty(); ++line) {
    std::istringstream words(*line);
    std::string first;
    if (line->starts_with("  ") && (*line)[2] != ' ' && words >> first) {
      statuses.push_back(first);
    }
  }
  return statuses;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ManualTest : public ::testing::TestWithParam<Manual> {};

// groff reads the manual without a warning, at the widths of common
// terminals; the Chinese one through preconv (-k), as man reads it.
TEST_P(ManualTest, RendersWithoutWarnings) {
  for (const int width : {60, 80, 100, 120}) {
    const testing::ShellRun groff = testing::RunShell(
        "groff -k -man -Tutf8 -ww -z -rLL=" + std::to_string(width) + "n " +
        GetParam().path + " 2>&1");
    EXPECT_EQ(groff.status, 0) << width;
    EXPECT_EQ(groff.output, "") << width;
  }
}

TEST_P(ManualTest, AgreesWithTheHelp) {
  const Manual& manual = GetParam();
  const std::vector<std::string> page = Rendered(manual.path);
  ASSERT_FALSE(page.empty());
  std::vector<std::string> synopsis;
  for (const std::string& line : Section(page, manual.synopsis)) {
    synopsis.push_back(line.substr(line.find_first_not_of(' ')));
  }
  EXPECT_THAT(synopsis, ElementsAreArray(Synopsis(manual.placeholders)));

  std::vector<std::string> commands;
  for (const std::string& tag : Tags(Section(page, manual.commands))) {
    // "watch add TITLE...": the words before the placeholders.
    std::string words = Replaced(tag, {{"TITLE...", ""},
                                       {"剧名…", ""},
                                       {"SUBJECT", ""},
                                       {"TITLE", ""},
                                       {"条目", ""},
                                       {"[EPISODE]", ""},
                                       {"[集数]", ""},
                                       {"[SERVICE]", ""},
                                       {"SERVICE", ""},
                                       {"[服务]", ""},
                                       {"服务", ""},
                                       {"剧名", ""}});
    commands.push_back(words.substr(0, words.find_last_not_of(' ') + 1));
  }
  EXPECT_THAT(commands, UnorderedElementsAreArray(TableCommands()));

  std::vector<std::string> options;
  for (const std::string& tag : Tags(Section(page, manual.options))) {
    for (const std::string& option : OptionsOf(tag)) options.push_back(option);
  }
  EXPECT_THAT(options, UnorderedElementsAreArray(TableOptionsAndFlags()));

  // A tag as short as "0" shares its line with the item's text.
  std::vector<std::string> statuses;
  for (const std::string& tag : Tags(Section(page, manual.exitStatus))) {
    statuses.push_back(tag.substr(0, tag.find(' ')));
  }
  EXPECT_THAT(statuses, ElementsAreArray(HelpExitStatuses()));
  EXPECT_THAT(HelpExitStatuses(), ::testing::Contains("74"));

  // The version of the build, in the footer.
  EXPECT_THAT(page.back(), HasSubstr("tvcheck " + std::string(kVersion)));
}

INSTANTIATE_TEST_SUITE_P(Both, ManualTest, ::testing::ValuesIn(Manuals()),
                         [](const auto& manual) { return manual.param.name; });

// The README lists the usage of --help in a block, and every option in a
// table with the commands that take it.
TEST(Readme, AgreesWithTheHelp) {
  const std::vector<std::string> readme =
      testing::Lines(ReadFile(TVCHECK_README));
  const auto heading =
      std::ranges::find(readme, "### Every command and option");
  ASSERT_NE(heading, readme.end());
  auto line = std::find(heading, readme.end(), "```text");
  ASSERT_NE(line, readme.end());
  std::vector<std::string> block;
  for (++line; line != readme.end() && *line != "```"; ++line) {
    block.push_back(*line);
  }
  EXPECT_THAT(block, ElementsAreArray(Synopsis(Manuals()[0].placeholders)));

  // | `--interval SECONDS` | `check`, `watch run` | … |
  std::vector<std::string> options;
  std::map<std::string, std::set<std::string>> takenBy;
  for (; line != readme.end() && !line->starts_with("#"); ++line) {
    if (!line->starts_with("| `-")) continue;
    const std::vector<std::string> cells = [&] {
      std::vector<std::string> split;
      // "\|" is a bar inside a cell.
      std::istringstream row(Replaced(line->substr(1), {{"\\|", "/"}}));
      std::string cell;
      while (std::getline(row, cell, '|')) split.push_back(cell);
      return split;
    }();
    ASSERT_GE(cells.size(), 2u) << *line;
    std::vector<std::string> names;
    std::istringstream ticks(cells[0]);
    std::string part;
    for (bool code = false; std::getline(ticks, part, '`'); code = !code) {
      if (code) {
        const std::vector<std::string> named = OptionsOf(part);
        names.insert(names.end(), named.begin(), named.end());
      }
    }
    std::set<std::string> commands;
    std::istringstream with(cells[1]);
    for (bool code = false; std::getline(with, part, '`'); code = !code) {
      if (code) commands.insert(part);
    }
    for (const std::string& name : names) {
      options.push_back(name);
      takenBy[name] = commands;
    }
  }
  EXPECT_THAT(options, UnorderedElementsAreArray(TableOptionsAndFlags()));
  for (const cli::OptionInfo& option : cli::Options()) {
    std::set<std::string> commands;
    for (const cli::CommandInfo& command : cli::Commands()) {
      if (std::ranges::find(command.options, option.option) !=
          command.options.end()) {
        commands.emplace(command.words);
      }
    }
    EXPECT_EQ(takenBy[std::string(option.name)], commands) << option.name;
  }
}

}  // namespace
}  // namespace tvcheck
