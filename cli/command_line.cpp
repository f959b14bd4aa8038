// The command line.
#include "cli/command_line.h"

#include <QCoreApplication>
#include <QString>
#include <csignal>
#include <cstdio>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/result_line.h"
#include "cli/title_input.h"
#include "cli/usage.h"
#include "tmdb/notice.h"
#include "version.h"

namespace tvcheck::cli {
namespace {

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
      Print(stdout, "tvcheck " + std::string(kVersion) + "\n" +
                        std::string(tmdb::kNotice) + "\n");
      return 0;
    default:
      break;
  }
  const CommandInfo* command = FindCommand(args.command);
  if (command == nullptr || command->run == nullptr) return kExitUsage;
  QCoreApplication app(argc, argv);
  return command->run(args, services);
}

}  // namespace

bool WantsCommandLine(int argc, char** argv) {
  if (argc <= 1) return false;
  const auto parsed =
      ParseArguments(std::vector<std::string>(argv, argv + argc));
  const auto* args = std::get_if<Arguments>(&parsed);
  return args == nullptr || args->command != Command::kTray;
}

int RunCommandLine(int argc, char** argv, const Services& services) {
  // A reader that goes away shows as EPIPE on a write, which ends the output
  // quietly, rather than as a signal that would end a watch run before it
  // has stored its results.
  std::signal(SIGPIPE, SIG_IGN);
  return CloseStdout(RunCommand(argc, argv, services));
}

}  // namespace tvcheck::cli
