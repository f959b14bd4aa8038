// How often a watcher that stays running checks the list.
#include "frontend/watch_interval.h"

#include <QFileInfo>
#include <QSettings>
#include <QStringList>

namespace tvcheck {
namespace {

constexpr std::chrono::seconds kLongestWatchInterval = std::chrono::days(365);

}  // namespace

std::optional<std::chrono::seconds> ParseWatchInterval(const QString& text) {
  if (text.size() < 2) return std::nullopt;
  const QStringView number = QStringView(text).chopped(1);
  for (const QChar c : number) {
    if (c < u'0' || c > u'9') return std::nullopt;
  }
  // Digits alone, so that "+5h" or " 5h" are not taken; more than nine
  // would be beyond the longest interval anyway.
  if (number.size() > 9) return std::nullopt;
  const long long count = number.toLongLong();
  std::chrono::seconds interval;
  switch (text.back().unicode()) {
    case u'm':
      interval = std::chrono::minutes(count);
      break;
    case u'h':
      interval = std::chrono::hours(count);
      break;
    case u'd':
      interval = std::chrono::days(count);
      break;
    default:
      return std::nullopt;
  }
  if (interval < kShortestWatchInterval || interval > kLongestWatchInterval) {
    return std::nullopt;
  }
  return interval;
}

ConfiguredInterval ReadWatchInterval(const QString& path) {
  ConfiguredInterval configured;
  if (!QFileInfo(path).isFile()) return configured;
  QSettings settings(path, QSettings::IniFormat);
  const QVariant value = settings.value(QStringLiteral("watch/interval"));
  if (!value.isValid()) return configured;
  // An unquoted comma makes the INI reader hand back a list.
  const QString text = value.typeId() == QMetaType::QStringList
                           ? value.toStringList().join(QLatin1Char(','))
                           : value.toString();
  if (const auto interval = ParseWatchInterval(text)) {
    configured.interval = *interval;
    return configured;
  }
  configured.warning =
      QStringLiteral(
          "%1 中 [watch] interval 的值“%2”无效：应为整数加 m、h 或 d"
          "（分钟、小时、天），至少 30m；使用默认值 6h")
          .arg(path, text);
  return configured;
}

}  // namespace tvcheck
