// Which sources a check asks and where they live.
#include "frontend/check_plan.h"

#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <algorithm>
#include <utility>

#include "bangumi/account.h"
#include "check/check_command.h"
#include "frontend/key_store.h"
#include "frontend/xdg_paths.h"
#include "version.h"

namespace tvcheck {

std::string ProgramAgent() { return "tvcheck/" + std::string(kVersion); }

QString SettingsPath() {
  return XdgConfigHome() + QStringLiteral("/tvcheck/tvcheck.conf");
}

// A missing file or missing check/sources key gives the defaults with no warning. Only a value
// that ParseSources rejects adds a warning, and the defaults still apply.
ConfiguredSources ReadConfiguredSources(const QString& path) {
  ConfiguredSources configured;
  if (!QFileInfo(path).isFile()) return configured;
  QSettings settings(path, QSettings::IniFormat);
  const QVariant value = settings.value(QStringLiteral("check/sources"));
  if (!value.isValid()) return configured;
  // An unquoted comma makes the INI reader hand back a list.
  const QString text = value.typeId() == QMetaType::QStringList
                           ? value.toStringList().join(QLatin1Char(','))
                           : value.toString();
  if (auto sources = ParseSources(text.toStdString())) {
    configured.sources = std::move(*sources);
    return configured;
  }
  configured.warning =
      QStringLiteral(
          "%1 中 [check] sources 的值“%2”无效：应为 search、bangumi、"
          "tmdb 之一，或以逗号分隔的几个；使用默认值 search,bangumi,tmdb")
          .arg(path, text);
  return configured;
}

// The token comes from the key kept under "bangumi". When ReadAccessToken yields nothing, token
// stays empty, which SyncSeen and SyncBeforeRun treat as logged out.
bangumi::Settings BangumiSettings(const Services& services) {
  bangumi::Settings settings;
  settings.base = services.bangumiBase;
  settings.userAgent = ProgramAgent();
  settings.today = services.today;
  // A kept token that no longer reads as one is left unsent, as if none.
  if (const std::optional<std::string> token =
          bangumi::ReadAccessToken(LookUpKey("bangumi").secret)) {
    settings.token = *token;
  }
  return settings;
}

tmdb::Settings TmdbSettings(const Services& services) {
  tmdb::Settings settings;
  settings.base = services.tmdbBase;
  settings.userAgent = ProgramAgent();
  settings.today = services.today;
  // A key that ReadApiKey rejects leaves settings.key at its default, with an empty value, which
  // MakePlan treats as no key.
  const KeptKey kept = LookUpKey("tmdb");
  if (const std::optional<tmdb::ApiKey> key = tmdb::ReadApiKey(kept.secret)) {
    settings.key = *key;
  }
  return settings;
}

// For example, sources search,tmdb with no key become search alone. tmdb alone with no key is
// kept, and NeedsTmdbLogin then returns true.
SourcePlan MakePlan(const Services& services, std::vector<Source> sources) {
  SourcePlan plan;
  plan.sources = std::move(sources);
  plan.searchPrefix = SearchAddressPrefix(services.searchHost);
  plan.bangumi = BangumiSettings(services);
  plan.tmdbWanted =
      std::ranges::find(plan.sources, Source::kTmdb) != plan.sources.end();
  if (plan.tmdbWanted) {
    plan.tmdb = TmdbSettings(services);
    // Without a key TMDB is no failure, merely not asked.
    if (plan.tmdb.key.value.empty() && plan.sources.size() > 1) {
      std::erase(plan.sources, Source::kTmdb);
    }
  } else {
    // When TMDB is not wanted, its settings still get the base, agent and date, but the key store
    // is not consulted.
    plan.tmdb.base = services.tmdbBase;
    plan.tmdb.userAgent = ProgramAgent();
    plan.tmdb.today = services.today;
  }
  return plan;
}

// Matches only a plan whose single source is TMDB. When other sources exist, a keyless TMDB was
// already removed by MakePlan.
bool NeedsTmdbLogin(const SourcePlan& plan) {
  return plan.sources == std::vector<Source>{Source::kTmdb} &&
         plan.tmdb.key.value.empty();
}

}  // namespace tvcheck
