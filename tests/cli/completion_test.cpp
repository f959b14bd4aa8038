// The shell completions, each driven through its own shell: bash calls the
// function that "complete -p" names, zsh gets a Tab typed into an
// interactive shell in a pseudo-terminal, fish answers "complete -C". What
// they must offer comes from the argument table; the titles come from a real
// watch list that the real program keeps in a temporary XDG_DATA_HOME.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/options.h"
#include "frontend/key_store.h"
#include "tests/cli/program_run.h"

namespace tvcheck {
namespace {

using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using ::testing::UnorderedElementsAreArray;

constexpr char kBashCompletion[] = "/usr/share/bash-completion/bash_completion";

// For sh: the text in single quotes.
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) {
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return quoted + "'";
}

bool HasProgram(const std::string& name) {
  return testing::RunShell("command -v " + name + " >/dev/null").status == 0;
}

// A command line typed so far split into words as readline splits it for
// bash: at spaces outside double quotes and not after a backslash; a
// trailing space starts an empty word.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const bool escaped = i > 0 && line[i - 1] == '\\';
    if (line[i] == ' ' && !quoted && !escaped) {
      words.emplace_back();
      continue;
    }
    if (line[i] == '"' && !escaped) quoted = !quoted;
    words.back() += line[i];
  }
  return words;
}

enum class Shell { kBash, kZsh, kFish };

std::string ShellName(Shell shell) {
  switch (shell) {
    case Shell::kBash:
      return "bash";
    case Shell::kZsh:
      return "zsh";
    case Shell::kFish:
      return "fish";
  }
  return "";
}

void PrintTo(Shell shell, std::ostream* out) { *out << ShellName(shell); }

struct Completed {
  bool ran = false;
  std::vector<std::string> matches;  // as the shell offers them
  std::string line;                  // zsh: the line after the Tab
};

// The titles on the watch list of every test, and the folder of the
// `tvcheck` the completions call (the real program, built to ask a test
// host, which listing the watch list never does).
const std::vector<std::string> kTitles = {"One Piece", "One Punch", "海贼 王",
                                          "say \"hi\"\\o/", "tab\there"};

class CompletionTest : public ::testing::TestWithParam<Shell> {
 protected:
  static void SetUpTestSuite() {
    home_ = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(home_->isValid());
    const QString bin = home_->filePath("bin");
    ASSERT_TRUE(QDir().mkpath(bin));
    ASSERT_TRUE(QFile::link(QString::fromUtf8(testing::TestProgram()),
                            bin + "/tvcheck"));
    std::vector<std::string> add = {"watch", "add"};
    add.insert(add.end(), kTitles.begin(), kTitles.end());
    const testing::ProgramRun run =
        testing::RunProgramWith(add, {{"XDG_DATA_HOME", DataHome()}});
    ASSERT_EQ(run.exitCode, 0) << run.err;
  }
  static void TearDownTestSuite() { home_.reset(); }

  static std::string DataHome() {
    return home_->filePath("data").toStdString();
  }

  void SetUp() override {
    const std::string shell = ShellName(GetParam());
    if (!HasProgram(shell)) GTEST_SKIP() << shell << " is not installed";
    if (GetParam() == Shell::kBash && !QFile::exists(kBashCompletion)) {
      GTEST_SKIP() << "bash-completion is not installed";
    }
  }

  // Completes the line (what was typed before the Tab) in the shell.
  Completed Complete(const std::string& line) const {
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    const std::string env =
        "env PATH=" +
        Quoted(home_->filePath("bin").toStdString() + ":" + path) +
        " XDG_DATA_HOME=" + Quoted(DataHome()) + " LC_ALL=C.UTF-8 ";
    const std::string dir = TVCHECK_COMPLETION_DIR;
    std::string command;
    switch (GetParam()) {
      case Shell::kBash: {
        const std::string script = std::string("source ") + kBashCompletion +
                                   "\nsource " + dir + "/tvcheck.bash\n" +
                                   R"(compspec=$(complete -p tvcheck) || exit 3
function=${compspec#*-F } function=${function%% *}
COMP_WORDS=("$@") COMP_CWORD=$(($# - 1)) COMP_LINE="$*"
COMP_POINT=${#COMP_LINE}
"$function" tvcheck "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
for match in "${COMPREPLY[@]}"; do printf 'match: %s\n' "$match"; done)";
        command =
            env + "bash --norc --noprofile -c " + Quoted(script) + " bash";
        for (const std::string& word : Words(line))
          command += " " + Quoted(word);
        break;
      }
      case Shell::kZsh:
        command = env + "zsh -f " + TVCHECK_ZSH_HARNESS + " " + Quoted(dir) +
                  " " + Quoted(line);
        break;
      case Shell::kFish:
        command = env + "fish --no-config -c " +
                  Quoted("source " + dir +
                         "/tvcheck.fish; for match in (complete -C $argv[1]);"
                         " echo \"match: $match\"; end") +
                  " " + Quoted(line);
        break;
    }
    const testing::ShellRun run = testing::RunShell(command + " 2>&1");
    Completed completed;
    completed.ran = run.status == 0;
    for (const std::string& out : testing::Lines(run.output)) {
      if (out.starts_with("match: ")) {
        // fish adds a tab and the description.
        completed.matches.push_back(out.substr(7, out.find('\t') - 7));
      } else if (out.starts_with("line: ")) {
        completed.line = out.substr(6);
      } else {
        ADD_FAILURE() << line << ": " << out;
      }
    }
    return completed;
  }

  static std::unique_ptr<QTemporaryDir> home_;
};

std::unique_ptr<QTemporaryDir> CompletionTest::home_;

std::vector<std::string> Starting(const std::vector<std::string>& matches,
                                  bool withDashes) {
  std::vector<std::string> kept;
  std::ranges::copy_if(matches, std::back_inserter(kept),
                       [withDashes](const std::string& match) {
                         return match.starts_with("--") == withDashes;
                       });
  return kept;
}

TEST_P(CompletionTest, CommandsOfTheTable) {
  std::set<std::string> first;
  std::vector<std::string> watch;
  for (const cli::CommandInfo& command : cli::Commands()) {
    const std::string words(command.words);
    first.insert(words.substr(0, words.find(' ')));
    if (words.starts_with("watch ")) watch.push_back(words.substr(6));
  }
  const Completed top = Complete("tvcheck ");
  ASSERT_TRUE(top.ran);
  EXPECT_THAT(Starting(top.matches, false), UnorderedElementsAreArray(first));
  const Completed watchTop = Complete("tvcheck watch ");
  EXPECT_THAT(watchTop.matches, UnorderedElementsAreArray(watch));

  std::vector<std::string> flags;
  for (const cli::FlagInfo& flag : cli::Flags()) {
    flags.emplace_back(flag.name);
  }
  EXPECT_THAT(Starting(Complete("tvcheck -").matches, true),
              UnorderedElementsAreArray(flags));
}

// Every command offers its options from the table, and --help.
TEST_P(CompletionTest, OptionsOfEachCommand) {
  for (const cli::CommandInfo& command : cli::Commands()) {
    std::vector<std::string> options = {"--help"};
    for (const cli::Option option : command.options) {
      options.emplace_back(cli::InfoOf(option).name);
    }
    const std::string line = "tvcheck " + std::string(command.words) + " --";
    const Completed completed = Complete(line);
    ASSERT_TRUE(completed.ran) << line;
    EXPECT_THAT(completed.matches, UnorderedElementsAreArray(options)) << line;
  }
}

TEST_P(CompletionTest, ChoicesOfAnOption) {
  for (const cli::OptionInfo& option : cli::Options()) {
    if (option.choices.empty()) continue;
    const std::string line = "tvcheck check " + std::string(option.name) + " ";
    EXPECT_THAT(Complete(line).matches,
                UnorderedElementsAreArray(option.choices))
        << line;
  }
}

// login and logout offer the services that keep a key.
TEST_P(CompletionTest, ServicesOfLoginAndLogout) {
  const std::vector<std::string> services = KeyedServices();
  for (const char* line : {"tvcheck login ", "tvcheck logout "}) {
    const Completed completed = Complete(line);
    ASSERT_TRUE(completed.ran) << line;
    EXPECT_THAT(Starting(completed.matches, false),
                UnorderedElementsAreArray(services))
        << line;
  }
}

// Options come before the titles, and "--" ends them.
TEST_P(CompletionTest, NoOptionsAfterTheTitles) {
  for (const char* line :
       {"tvcheck check 海贼王 --", "tvcheck check --json -- --",
        "tvcheck watch add One --", "tvcheck check --interval 2 x -"}) {
    const Completed completed = Complete(line);
    ASSERT_TRUE(completed.ran) << line;
    EXPECT_THAT(completed.matches, IsEmpty()) << line;
  }
  // The value of an option is not a title.
  EXPECT_THAT(Complete("tvcheck check --interval 2 --j").matches,
              UnorderedElementsAre("--json"));
}

// watch remove offers the titles on the list (not one holding a control
// character, which no line could offer whole), each as one word.
TEST_P(CompletionTest, WatchRemoveOffersTheTitlesAsOneWord) {
  const Completed all = Complete("tvcheck watch remove ");
  const Completed one = Complete("tvcheck watch remove One\\ Pi");
  const Completed quoted = Complete("tvcheck watch remove \"One P");
  // bash inserts a match as it stands, so the function quotes it; zsh and
  // fish quote a match themselves as they insert it.
  const bool bash = GetParam() == Shell::kBash;
  const auto offered = [bash](const char* plain, const char* quotedForBash) {
    return std::string(bash ? quotedForBash : plain);
  };
  const std::string piece = offered("One Piece", "One\\ Piece");
  const std::string punch = offered("One Punch", "One\\ Punch");
  EXPECT_THAT(all.matches,
              UnorderedElementsAre(
                  piece, punch, offered("海贼 王", "海贼\\ 王"),
                  offered("say \"hi\"\\o/", "say\\ \\\"hi\\\"\\\\o/")));
  EXPECT_THAT(one.matches, UnorderedElementsAre(piece));
  EXPECT_THAT(quoted.matches, UnorderedElementsAre(piece, punch));
  if (GetParam() == Shell::kZsh) {
    // What the Tab left on the line.
    EXPECT_EQ(one.line, "tvcheck watch remove One\\ Piece ");
    EXPECT_EQ(Complete("tvcheck watch remove 海").line,
              "tvcheck watch remove 海贼\\ 王 ");
  }
}

INSTANTIATE_TEST_SUITE_P(Shells, CompletionTest,
                         ::testing::Values(Shell::kBash, Shell::kZsh,
                                           Shell::kFish),
                         [](const ::testing::TestParamInfo<Shell>& shell) {
                           return ShellName(shell.param);
                         });

}  // namespace
}  // namespace tvcheck
