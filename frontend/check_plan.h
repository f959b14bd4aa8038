// Which sources a check asks and where they live: the services a program was
// built to ask, and the user's settings file
//   $XDG_CONFIG_HOME/tvcheck/tvcheck.conf
//     [check]
//     sources=search,bangumi
// where "sources=search" asks the web search alone: then no request goes to
// any other host.
#ifndef TVCHECK_FRONTEND_CHECK_PLAN_H_
#define TVCHECK_FRONTEND_CHECK_PLAN_H_

#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "check/source_check.h"

namespace tvcheck {

// The services a program asks, fixed when it is built.
struct Services {
  std::string searchHost;   // "host" or "host:port"
  std::string bangumiBase;  // "https://api.bgm.tv"
  // The China date that counts as today, "YYYY-MM-DD"; "" for the real one.
  std::string today;
};

// "tvcheck/<version>": the API asks every program to name itself.
std::string ProgramAgent();

// The settings file's path.
QString SettingsPath();

struct ConfiguredSources {
  std::vector<Source> sources{Source::kSearch, Source::kBangumi};
  // Why the file's value was not used (in Chinese, naming the file and the
  // key); nothing when it was, or when there was none.
  std::optional<QString> warning;
};

// The sources the settings file names; the default for a missing file or
// key, and also for a bad value (with a warning).
ConfiguredSources ReadConfiguredSources(const QString& path = SettingsPath());

// The plan for these services and sources.
SourcePlan MakePlan(const Services& services, std::vector<Source> sources);

}  // namespace tvcheck

#endif  // TVCHECK_FRONTEND_CHECK_PLAN_H_
