// Which sources a command that checks asks.
#include "cli/sources_asked.h"

#include <utility>

#include "cli/result_line.h"

namespace tvcheck::cli {

namespace {

// A plan that needs a TMDB login is refused with kTmdbLoginNeeded on stderr, and nothing is
// returned.
std::optional<SourcePlan> UnlessLoginNeeded(SourcePlan plan) {
  if (!NeedsTmdbLogin(plan)) return plan;
  Print(stderr, "tvcheck: " + std::string(kTmdbLoginNeeded) + "\n");
  return std::nullopt;
}

}  // namespace

std::optional<SourcePlan> PlanFor(const Arguments& args,
                                  const Services& services) {
  // A --source value that ParseSources refuses falls through to the settings file rather than
  // failing here.
  if (args.source) {
    if (auto only = ParseSources(*args.source)) {
      return UnlessLoginNeeded(MakePlan(services, std::move(*only)));
    }
  }
  ConfiguredSources configured = ReadConfiguredSources();
  // A warning about the settings file is only said; the plan is still built from the sources it
  // gives.
  if (configured.warning) {
    Print(stderr, "tvcheck: 警告：" + configured.warning->toStdString() + "\n");
  }
  return UnlessLoginNeeded(MakePlan(services, std::move(configured.sources)));
}

}  // namespace tvcheck::cli
