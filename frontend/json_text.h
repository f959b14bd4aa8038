// Optional texts as JSON values, for the watch list file and the command
// line's JSON lines.
#ifndef TVCHECK_FRONTEND_JSON_TEXT_H_
#define TVCHECK_FRONTEND_JSON_TEXT_H_

#include <QJsonValue>
#include <optional>
#include <string>

namespace tvcheck {

// The UTF-8 text as a JSON string, or null without one.
QJsonValue TextOrNull(const std::optional<std::string>& text);

}  // namespace tvcheck

#endif  // TVCHECK_FRONTEND_JSON_TEXT_H_
