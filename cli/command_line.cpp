#include "cli/command_line.h"

#include <QCoreApplication>
#include <QString>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <optional>

#include "check/check_command.h"
#include "check/title_result.h"
#include "cli/arguments.h"
#include "cli/result_line.h"
#include "cli/watch_commands.h"
#include "frontend/title_check.h"
#include "version.h"

namespace tvcheck::cli {
namespace {

// Any bytes as valid UTF-8: what is not becomes U+FFFD.
std::string ValidUtf8(const std::string& bytes) {
  return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()))
      .toStdString();
}

// The titles one at a time: from the arguments, or lines of stdin.
class TitleSource {
 public:
  explicit TitleSource(const Arguments& args) : args_(args) {}

  std::optional<std::string> Next() {
    if (!args_.titlesFromStdin) {
      if (next_ >= args_.titles.size()) return std::nullopt;
      return args_.titles[next_++];
    }
    std::string line;
    while (std::getline(std::cin, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty()) return ValidUtf8(line);
    }
    return std::nullopt;
  }

 private:
  const Arguments& args_;
  std::size_t next_ = 0;
};

int RunCheck(const Arguments& args, const SourcePlan& plan) {
  TitleSource titles(args);
  bool anyNoCard = false;
  bool anyFailed = false;
  bool first = true;
  TitleChecker checker(plan);
  while (const std::optional<std::string> title = titles.Next()) {
    if (!first && checker.NextAsks()) {
      PauseBetweenRequests(args.intervalSeconds);
    }
    first = false;
    const TitleResult result = checker.Check(*title);
    anyNoCard |= result.kind == CheckOutcomeKind::kNoCard;
    anyFailed |= !GotAnswer(result.kind);
    Print(stdout,
          args.json ? JsonLine(ResultJson(result)) : ResultLine(result));
    // Nobody reads the answers to the titles left.
    if (!StdoutWritable()) break;
  }
  return ExitStatusFor(anyNoCard, anyFailed);
}

// The sources to ask: the one --source names, else those of the settings
// file, whose bad value is said and passed over.
SourcePlan PlanFor(const Arguments& args, const Services& services) {
  if (args.source) {
    if (auto only = ParseSources(*args.source)) {
      return MakePlan(services, std::move(*only));
    }
  }
  ConfiguredSources configured = ReadConfiguredSources();
  if (configured.warning) {
    Print(stderr, "tvcheck: 警告：" + configured.warning->toStdString() + "\n");
  }
  return MakePlan(services, std::move(configured.sources));
}

int UsageFailed(const std::string& message) {
  Print(stderr, "tvcheck: " + message + "\n" + UsageLine() +
                    "\n详见 tvcheck --help。\n");
  return kExitUsage;
}

int RunCommand(int argc, char** argv, const Services& services) {
  const std::vector<std::string> argList(argv, argv + argc);
  const auto parsed = ParseArguments(argList);
  if (const auto* error = std::get_if<UsageError>(&parsed)) {
    return UsageFailed(error->message);
  }
  Arguments args = std::get<Arguments>(parsed);
  for (std::string& title : args.titles) title = ValidUtf8(title);
  switch (args.command) {
    case Command::kHelp:
      Print(stdout, HelpText());
      return 0;
    case Command::kVersion:
      Print(stdout, "tvcheck " + std::string(kVersion) + "\n");
      return 0;
    default:
      break;
  }

  QCoreApplication app(argc, argv);
  if (args.command == Command::kCheck) {
    return RunCheck(args, PlanFor(args, services));
  }
  if (args.command == Command::kWatchRun) {
    return RunWatchCommand(args, PlanFor(args, services));
  }
  if (args.command == Command::kWatchPin) {
    return RunWatchCommand(args, MakePlan(services, {Source::kBangumi}));
  }
  // add, remove, list and calendar ask no service.
  return RunWatchCommand(args, SourcePlan{});
}

}  // namespace

bool WantsCommandLine(int argc, char** /*argv*/) { return argc > 1; }

int RunCommandLine(int argc, char** argv, const Services& services) {
  // A reader that goes away shows as EPIPE on a write, which ends the output
  // quietly, rather than as a signal that would end a watch run before it
  // has stored its results.
  std::signal(SIGPIPE, SIG_IGN);
  return CloseStdout(RunCommand(argc, argv, services));
}

}  // namespace tvcheck::cli
