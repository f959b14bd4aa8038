// Which sources a check asks and where they live.
#include "frontend/check_plan.h"

#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <utility>

#include "check/check_command.h"
#include "frontend/xdg_paths.h"
#include "version.h"

namespace tvcheck {

std::string ProgramAgent() { return "tvcheck/" + std::string(kVersion); }

QString SettingsPath() {
  return XdgConfigHome() + QStringLiteral("/tvcheck/tvcheck.conf");
}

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
          "%1 中 [check] sources 的值“%2”无效：应为 search、"
          "bangumi，或以逗号分隔的两者；使用默认值 search,bangumi")
          .arg(path, text);
  return configured;
}

SourcePlan MakePlan(const Services& services, std::vector<Source> sources) {
  SourcePlan plan;
  plan.sources = std::move(sources);
  plan.searchPrefix = SearchAddressPrefix(services.searchHost);
  plan.bangumi.base = services.bangumiBase;
  plan.bangumi.userAgent = ProgramAgent();
  plan.bangumi.today = services.today;
  return plan;
}

}  // namespace tvcheck
