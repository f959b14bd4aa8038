#include "cli/result_line.h"

#include <QJsonDocument>

#include "cli/arguments.h"

namespace tvcheck::cli {
namespace {

QJsonValue Utf8(const std::optional<std::string>& text) {
  if (!text) return QJsonValue::Null;
  return QString::fromStdString(*text);
}

}  // namespace

std::string ResultText(const TitleResult& result) {
  if (!result.message) return result.status + result.episode;
  std::string joined = *result.message;
  for (char& c : joined) {
    if (c == '\n') c = ' ';
  }
  return joined;
}

QJsonObject ResultJson(const TitleResult& result) {
  return {
      {"title", QString::fromStdString(result.title)},
      {"outcome", QString::fromUtf8(
                      OutcomeName(result.kind).data(),
                      static_cast<qsizetype>(OutcomeName(result.kind).size()))},
      {"status", QString::fromStdString(result.status)},
      {"episode", QString::fromStdString(result.episode)},
      {"message", Utf8(result.message)},
  };
}

std::string ResultLine(const TitleResult& result, const std::string& change) {
  std::string line = result.title + "\t" + ResultText(result);
  if (!change.empty()) line += "\t" + change;
  return line + "\n";
}

std::string JsonLine(const QJsonObject& object) {
  return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString() +
         "\n";
}

int ExitStatusFor(bool anyNoCard, bool anyFailed) {
  if (anyFailed) return kExitFetchFailed;
  if (anyNoCard) return kExitSomeNoCard;
  return kExitAllFound;
}

}  // namespace tvcheck::cli
