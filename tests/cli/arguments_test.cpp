// The argument parser on its own: what each command line becomes, and the
// usage error (in Chinese) for each one that is wrong.
#include "cli/arguments.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "cli/command_line.h"
#include "cli/usage.h"

namespace tvcheck::cli {
namespace {

using ::testing::ElementsAreArray;

// Puts "tvcheck" in front as the program's own name, because ParseArguments reads the whole
// argument list the way main gets it. For example, {"check", "a"} is parsed as {"tvcheck",
// "check", "a"}. The vector is taken by value, so inserting at the front leaves the row's own list
// unchanged.
std::variant<Arguments, UsageError> Parse(std::vector<std::string> args) {
  args.insert(args.begin(), "tvcheck");
  return ParseArguments(args);
}

// One command line the parser must accept, and what it must become. An empty source ({} or
// std::nullopt) means no --source was given. The interval is in seconds. For login and logout, the
// named service is expected among the titles.
struct Accepted {
  std::string name;
  std::vector<std::string> args;
  Command command;
  std::optional<std::string> source;
  double interval;
  bool json;
  std::vector<std::string> titles;
};

class AcceptedTest : public ::testing::TestWithParam<Accepted> {};

// If the parser refuses the line, the assertion stops the test and prints the UsageError's
// message, which says why. Otherwise each field is compared in turn. The interval is compared with
// exact equality: the rows use 0, 2.5, 86400 or the parser's own default constant, and each of
// these is an exact double.
TEST_P(AcceptedTest, Parses) {
  const Accepted& c = GetParam();
  const auto parsed = Parse(c.args);
  ASSERT_TRUE(std::holds_alternative<Arguments>(parsed))
      << std::get<UsageError>(parsed).message;
  const Arguments& args = std::get<Arguments>(parsed);
  EXPECT_EQ(args.command, c.command);
  EXPECT_EQ(args.source, c.source);
  EXPECT_EQ(args.intervalSeconds, c.interval);
  EXPECT_EQ(args.json, c.json);
  EXPECT_THAT(args.titles, ElementsAreArray(c.titles));
}

// A short name for the parser's default, which every row without --interval expects unchanged.
const double kDefault = kDefaultIntervalSeconds;

// The lambda names each instance after its row, so every name must be unique and a valid test-name
// suffix. The rows pin the rules for order: the last repeated option wins. The first title ends
// option parsing, so "--source" after "a" is a title. A help flag anywhere overrides the command.
INSTANTIATE_TEST_SUITE_P(
    Lines, AcceptedTest,
    ::testing::Values(
        Accepted{"SourceTmdb",
                 {"check", "--source=tmdb", "繁花"},
                 Command::kCheck,
                 "tmdb",
                 kDefault,
                 false,
                 {"繁花"}},
        Accepted{
            "LoginList", {"login"}, Command::kLogin, {}, kDefault, false, {}},
        Accepted{"LoginBangumi",
                 {"login", "bangumi"},
                 Command::kLogin,
                 {},
                 kDefault,
                 false,
                 {"bangumi"}},
        Accepted{"LogoutTmdb",
                 {"logout", "tmdb"},
                 Command::kLogout,
                 {},
                 kDefault,
                 false,
                 {"tmdb"}},
        Accepted{"SourceBangumi",
                 {"check", "--source", "bangumi", "海贼王"},
                 Command::kCheck,
                 "bangumi",
                 kDefault,
                 false,
                 {"海贼王"}},
        Accepted{"SourceSearchWithJson",
                 {"check", "--source=search", "--json", "a", "b"},
                 Command::kCheck,
                 "search",
                 kDefault,
                 true,
                 {"a", "b"}},
        // The last --source counts, like any repeated option.
        Accepted{"LastSourceCounts",
                 {"check", "--source", "search", "--source=bangumi", "a"},
                 Command::kCheck,
                 "bangumi",
                 kDefault,
                 false,
                 {"a"}},
        // After the first title everything is a title.
        Accepted{"OptionsEndAtFirstTitle",
                 {"check", "a", "--source", "search"},
                 Command::kCheck,
                 std::nullopt,
                 kDefault,
                 false,
                 {"a", "--source", "search"}},
        Accepted{"IntervalThenDoubleDash",
                 {"check", "--interval", "2.5", "--", "--source"},
                 Command::kCheck,
                 std::nullopt,
                 2.5,
                 false,
                 {"--source"}},
        Accepted{"IntervalZero",
                 {"check", "--interval=0", "x"},
                 Command::kCheck,
                 std::nullopt,
                 0.0,
                 false,
                 {"x"}},
        Accepted{"WatchCalendar",
                 {"watch", "calendar"},
                 Command::kWatchCalendar,
                 std::nullopt,
                 kDefault,
                 false,
                 {}},
        Accepted{"WatchRunJsonLongestInterval",
                 {"watch", "run", "--json", "--interval", "86400"},
                 Command::kWatchRun,
                 std::nullopt,
                 86400.0,
                 true,
                 {}},
        Accepted{"HelpAfterCommand",
                 {"watch", "calendar", "--help"},
                 Command::kHelp,
                 std::nullopt,
                 kDefault,
                 false,
                 {}},
        Accepted{"ShortHelpAfterOptions",
                 {"check", "--source", "bangumi", "-h"},
                 Command::kHelp,
                 std::nullopt,
                 kDefault,
                 false,
                 {}}),
    [](const auto& row) { return row.param.name; });

// A lone "-" where titles would go sets titlesFromStdin and adds no title.
TEST(ParseArguments, StandardInputAndFlags) {
  const auto fromStdin = Parse({"check", "--source", "search", "-"});
  ASSERT_TRUE(std::holds_alternative<Arguments>(fromStdin));
  EXPECT_TRUE(std::get<Arguments>(fromStdin).titlesFromStdin);
  EXPECT_TRUE(std::get<Arguments>(fromStdin).titles.empty());
  // watch add reads them there too; for watch remove "-" is a title.
  const auto add = Parse({"watch", "add", "-"});
  ASSERT_TRUE(std::holds_alternative<Arguments>(add));
  EXPECT_TRUE(std::get<Arguments>(add).titlesFromStdin);
  // The same "-" after watch remove is kept as a literal title, and no reading from standard input
  // is set.
  const auto dash = Parse({"watch", "remove", "-"});
  ASSERT_TRUE(std::holds_alternative<Arguments>(dash));
  EXPECT_FALSE(std::get<Arguments>(dash).titlesFromStdin);
  EXPECT_THAT(std::get<Arguments>(dash).titles, ElementsAreArray({"-"}));

  // Each of the four flags alone yields its command. The flag is streamed into both checks, so a
  // failure names the flag that broke.
  for (const auto& [flag, command] :
       std::vector<std::pair<std::string, Command>>{
           {"-V", Command::kVersion},
           {"--version", Command::kVersion},
           {"-h", Command::kHelp},
           {"--help", Command::kHelp}}) {
    const auto parsed = Parse({flag});
    ASSERT_TRUE(std::holds_alternative<Arguments>(parsed)) << flag;
    EXPECT_EQ(std::get<Arguments>(parsed).command, command) << flag;
  }
  // With only the program's name there is no command, and the parser chooses the window program.
  // If a UsageError came back instead, std::get would throw, and the test would fail.
  EXPECT_EQ(std::get<Arguments>(ParseArguments({"tvcheck"})).command,
            Command::kWindow);
}

// `tray` alone goes to the window program; anything more is the command
// line's to answer (help, or a usage error).
TEST(ParseArguments, TrayIsTheWindowProgramsAlone) {
  // commandLine is what WantsCommandLine must answer for these arguments: true when the command
  // line, not the window program, should handle them.
  struct Case {
    std::vector<std::string> args;
    bool commandLine;
  };
  for (const Case& c : std::vector<Case>{{{"tvcheck"}, false},
                                         {{"tvcheck", "tray"}, false},
                                         {{"tvcheck", "tray", "--help"}, true},
                                         {{"tvcheck", "tray", "x"}, true},
                                         {{"tvcheck", "tray", "--json"}, true},
                                         {{"tvcheck", "trayx"}, true},
                                         {{"tvcheck", "watch", "run"}, true}}) {
    // The char pointers point into the strings of c.args, so they stay valid while c is alive.
    // They are const_cast only because the function takes char** as main does. No null pointer is
    // appended; the count is passed as argc.
    std::vector<char*> argv;
    for (const std::string& arg : c.args) {
      argv.push_back(const_cast<char*>(arg.c_str()));
    }
    // "trayx" needs the command line, so only an exact "tray" with nothing after it goes to the
    // window program. Streaming the last argument identifies which case failed.
    EXPECT_EQ(WantsCommandLine(static_cast<int>(argv.size()), argv.data()),
              c.commandLine)
        << c.args.back();
  }
  // The parser itself still accepts tray alone as Command::kTray. Any extra argument is refused,
  // like any other surplus argument.
  EXPECT_EQ(std::get<Arguments>(Parse({"tray"})).command, Command::kTray);
  EXPECT_EQ(std::get<UsageError>(Parse({"tray", "x"})).message,
            "多余的参数“x”");
}

// --bangumi as the last argument is accepted with an empty user. In contrast, "--bangumi=" with an
// empty value is refused: see the ImportWithEmptyUser row.
TEST(ParseArguments, ImportMayLeaveTheUserOutAtTheEnd) {
  const auto parsed = Parse({"watch", "import", "--bangumi"});
  ASSERT_TRUE(std::holds_alternative<Arguments>(parsed))
      << std::get<UsageError>(parsed).message;
  EXPECT_EQ(std::get<Arguments>(parsed).bangumiUser, "");
}

// The user may follow as a separate argument or after "=". Either way the value is taken whole,
// even when it starts with "-" and contains a space. So "-x y" is not read as an option.
TEST(ParseArguments, ImportTakesTheUserEitherWay) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"watch", "import", "--bangumi", "-x y"},
        {"watch", "import", "--bangumi=-x y"}}) {
    const auto parsed = Parse(args);
    ASSERT_TRUE(std::holds_alternative<Arguments>(parsed))
        << std::get<UsageError>(parsed).message;
    EXPECT_EQ(std::get<Arguments>(parsed).command, Command::kWatchImport);
    EXPECT_EQ(std::get<Arguments>(parsed).bangumiUser, "-x y");
  }
}

// One command line the parser must refuse, with the exact message it must give.
struct Refused {
  std::string name;
  std::vector<std::string> args;
  std::string message;
};

class RefusedTest : public ::testing::TestWithParam<Refused> {};

// The first argument is streamed on failure, so every row needs at least one argument. The message
// is compared byte for byte, so any change to the wording or the Chinese quotation marks fails the
// row.
TEST_P(RefusedTest, SaysWhyInChinese) {
  const Refused& c = GetParam();
  const auto parsed = Parse(c.args);
  ASSERT_TRUE(std::holds_alternative<UsageError>(parsed)) << c.args[0];
  EXPECT_EQ(std::get<UsageError>(parsed).message, c.message);
}

// The rows cover a bad, empty or capitalised --source value, and an option missing its value. They
// cover an option on a command that does not take it, and surplus titles, including titles after
// "--". They also cover incomplete or misspelt commands and services. Case matters: "Bangumi" is
// refused where "bangumi" is accepted.
INSTANTIATE_TEST_SUITE_P(
    Lines, RefusedTest,
    ::testing::Values(
        Refused{"SourceUnknown",
                {"check", "--source", "web", "a"},
                "--source 只能是 search、bangumi 或 tmdb，而不是“web”"},
        Refused{"SourceEmpty",
                {"check", "--source=", "a"},
                "--source 只能是 search、bangumi 或 tmdb，而不是“”"},
        Refused{"SourceInCapitals",
                {"check", "--source=Bangumi", "a"},
                "--source 只能是 search、bangumi 或 tmdb，而不是“Bangumi”"},
        Refused{"SourceWithoutValue",
                {"check", "--source"},
                "--source 需要一个值：search、bangumi 或 tmdb"},
        // Only check takes --source.
        Refused{"SourceOnWatchRun",
                {"watch", "run", "--source", "search"},
                "未知的选项“--source”"},
        Refused{"SourceOnWatchList",
                {"watch", "list", "--source=bangumi"},
                "未知的选项“--source=bangumi”"},
        Refused{"IntervalNotANumber",
                {"check", "--interval", "soon", "a"},
                "--interval 需要 0 到 86400 之间的秒数，而不是“soon”"},
        Refused{"IntervalTooLong",
                {"check", "--interval=86401", "a"},
                "--interval 需要 0 到 86400 之间的秒数，而不是“86401”"},
        Refused{"IntervalWithoutValue",
                {"check", "--interval"},
                "--interval 需要一个值：秒"},
        Refused{"JsonWithValue",
                {"check", "--json=yes", "a"},
                "未知的选项“--json=yes”"},
        // watch calendar takes no options and no titles.
        Refused{"CalendarWithJson",
                {"watch", "calendar", "--json"},
                "未知的选项“--json”"},
        Refused{"CalendarWithTitle",
                {"watch", "calendar", "海贼王"},
                "多余的参数“海贼王”"},
        Refused{"CalendarWithTitleAfterDoubleDash",
                {"watch", "calendar", "--", "x"},
                "多余的参数“x”"},
        Refused{"WatchAlone",
                {"watch"},
                "watch 之后需要 add、remove、list、run、calendar、pin、unpin、"
                "seen 或 import"},
        Refused{"WatchMisspelt",
                {"watch", "calender"},
                "未知的 watch 命令“calender”"},
        Refused{"CalendarAlone", {"calendar"}, "未知的命令“calendar”"},
        Refused{"CheckWithoutTitles", {"check"}, "没有给出剧名"},
        Refused{
            "RemoveWithoutTitles", {"watch", "remove", "--"}, "没有给出剧名"},
        Refused{"ImportWithoutUser",
                {"watch", "import"},
                "watch import 需要 --bangumi [用户名]"},
        Refused{"ImportWithEmptyUser",
                {"watch", "import", "--bangumi="},
                "--bangumi 需要 Bangumi 用户名"},
        Refused{"ImportWithTitle",
                {"watch", "import", "--bangumi", "a", "b"},
                "多余的参数“b”"},
        Refused{"BangumiOnCheck",
                {"check", "--bangumi", "a", "b"},
                "未知的选项“--bangumi”"},
        Refused{
            "LogoutAlone", {"logout"}, "logout 之后需要服务：tmdb 或 bangumi"},
        Refused{"LoginUnknownService",
                {"login", "douban"},
                "未知的服务“douban”：应为 tmdb 或 bangumi"},
        Refused{"LoginTwoServices",
                {"login", "tmdb", "bangumi"},
                "多余的参数“bangumi”"},
        Refused{"LoginWithJson", {"login", "--json"}, "未知的选项“--json”"}),
    [](const auto& row) { return row.param.name; });

// The line shown under every usage error names every command.
TEST(Usage, ShortLineNamesEveryCommand) {
  // The whole usage line is compared exactly, so adding or renaming a command or option means
  // updating this string. This keeps the line in step with the parser.
  EXPECT_EQ(UsageLine(),
            "用法：tvcheck [check [--json] [--interval 秒] "
            "[--source search|bangumi|tmdb] 剧名… | "
            "watch add|remove|list|run|calendar|pin|unpin|seen|import … | "
            "tray | login [服务] | logout 服务 | --help | "
            "--version]");
}

}  // namespace
}  // namespace tvcheck::cli
