#include "cli/watch_listing.h"

#include <QJsonObject>
#include <QJsonValue>
#include <optional>

#include "cli/result_line.h"

namespace tvcheck::cli {
namespace {

QJsonValue TimeOrNull(const std::optional<QDateTime>& time) {
  if (!time) return QJsonValue::Null;
  return time->toString(Qt::ISODate);
}

}  // namespace

std::string WatchEntryLine(const WatchEntry& entry) {
  std::string line = entry.title + "\t" + ListedResult(entry);
  const std::string checked = ListedCheckTime(entry);
  if (!checked.empty()) line += "\t" + checked;
  return line + "\n";
}

std::string WatchEntryJsonLine(const WatchEntry& entry) {
  QJsonObject object;
  if (entry.outcome) {
    object = ResultJson(LastResult(entry));
  } else {
    object = {{"title", QString::fromStdString(entry.title)},
              {"outcome", QJsonValue::Null},
              {"status", QJsonValue::Null},
              {"episode", QJsonValue::Null},
              {"message", QJsonValue::Null}};
  }
  object.insert("lastChecked", TimeOrNull(entry.lastChecked));
  object.insert("lastChanged", TimeOrNull(entry.lastChanged));
  return JsonLine(object);
}

}  // namespace tvcheck::cli
