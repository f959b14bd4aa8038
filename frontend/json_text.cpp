// Optional texts as JSON values, for the watch list file and the command
// line's JSON lines.
#include "frontend/json_text.h"

#include <QString>

namespace tvcheck {

QJsonValue TextOrNull(const std::optional<std::string>& text) {
  if (!text) return QJsonValue::Null;
  return QString::fromStdString(*text);
}

}  // namespace tvcheck
