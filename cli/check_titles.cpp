// The check command: each title checked in turn, one line each.
#include <string>
#include <variant>
#include <vector>

#include "check/title_result.h"
#include "cli/commands.h"
#include "cli/result_line.h"
#include "cli/sources_asked.h"
#include "cli/title_input.h"
#include "frontend/title_check.h"

namespace tvcheck::cli {
namespace {

// Only these options are accepted by check; any other ends in an unknown-option error.
constexpr Option kOptions[] = {Option::kJson, Option::kInterval,
                               Option::kSource};

// An unreadable title input is a usage error, reported on stderr. A missing plan also exits with
// the usage status.
int Run(const Arguments& args, const Services& services) {
  auto read = ReadTitles(args);
  if (const auto* refused = std::get_if<TitleInputError>(&read)) {
    Print(stderr, "tvcheck: " + refused->message + "\n");
    return kExitUsage;
  }
  const std::optional<SourcePlan> plan = PlanFor(args, services);
  if (!plan) return kExitUsage;
  bool anyNoCard = false;
  bool anyFailed = false;
  bool first = true;
  TitleChecker checker(*plan);
  for (const std::string& title : std::get<std::vector<std::string>>(read)) {
    // There is no pause before the first title, or when the checker's next check will not ask, so
    // the interval only spaces out real requests.
    if (!first && checker.NextAsks()) {
      PauseBetweenRequests(args.intervalSeconds);
    }
    first = false;
    const TitleResult result = checker.Check(title);
    anyNoCard |= result.kind == CheckOutcomeKind::kNoCard;
    // Any outcome that GotAnswer rejects counts as a failure, and a missing card also raises
    // anyNoCard.
    anyFailed |= !GotAnswer(result.kind);
    Print(stdout,
          args.json ? JsonLine(ResultJson(result)) : ResultLine(result));
    // Nobody reads the answers to the titles left.
    if (!StdoutWritable()) break;
  }
  // Both flags go to ExitStatusFor, even when the loop stopped early because stdout could no
  // longer be written.
  return ExitStatusFor(anyNoCard, anyFailed);
}

}  // namespace

// Registers check with its words, options, required titles, help text and Run.
CommandInfo CheckTitlesCommand() {
  return {Command::kCheck,
          "check",
          kOptions,
          Titles::kRequired,
          true,
          "逐个检测，每个剧名输出一行：“剧名<TAB>结果”，结果与窗口\n"
          "显示的相同（更新至：第12集、已完结：全25集，或提示信息）。\n"
          "唯一的剧名为“-”时，从标准输入逐行读取剧名，跳过空行。",
          &Run};
}

}  // namespace tvcheck::cli
