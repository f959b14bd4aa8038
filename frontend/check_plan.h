// Which sources a check asks and where they live: the services a program was
// built to ask, and the user's settings file
//   $XDG_CONFIG_HOME/tvcheck/tvcheck.conf
//     [check]
//     sources=search,bangumi,tmdb
// where "sources=search" asks the web search alone: then no request goes to
// any other host. TMDB is asked only with the user's key (key_store.h).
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
  std::string tmdbBase = "https://api.themoviedb.org";
};

// "tvcheck/<version>": the API asks every program to name itself.
std::string ProgramAgent();

// The settings file's path.
QString SettingsPath();

// The sources asked when the settings file names none.
inline const std::vector<Source> kDefaultSources{
    Source::kSearch, Source::kBangumi, Source::kTmdb};

struct ConfiguredSources {
  std::vector<Source> sources = kDefaultSources;
  // Why the file's value was not used (in Chinese, naming the file and the
  // key); nothing when it was, or when there was none.
  std::optional<QString> warning;
};

// The sources the settings file names; the default for a missing file or
// key, and also for a bad value (with a warning).
ConfiguredSources ReadConfiguredSources(const QString& path = SettingsPath());

// The plan for these services and sources. TMDB's key is looked up when
// TMDB is among them; without one, TMDB is left out, unless it is the only
// source: then the plan holds it without a key, and a check says to log in
// (NeedsTmdbLogin).
SourcePlan MakePlan(const Services& services, std::vector<Source> sources);

// Whether the plan asks TMDB alone and has no key for it.
bool NeedsTmdbLogin(const SourcePlan& plan);

// The Bangumi settings for these services with the personal token the
// user keeps, if any (sent on every request to the API once kept).
bangumi::Settings BangumiSettings(const Services& services);

// The TMDB settings for these services with the key the user keeps, if
// any (an empty key value when none).
tmdb::Settings TmdbSettings(const Services& services);

}  // namespace tvcheck

#endif  // TVCHECK_FRONTEND_CHECK_PLAN_H_
