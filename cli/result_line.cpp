#include "cli/result_line.h"

#include <QJsonDocument>

#include "check/source_check.h"
#include "cli/arguments.h"

namespace tvcheck::cli {
namespace {

QJsonValue SubjectJson(const std::optional<SubjectInfo>& subject) {
  if (!subject) return QJsonValue::Null;
  return QJsonObject{{"id", static_cast<qint64>(subject->id)},
                     {"name", QString::fromStdString(subject->name)},
                     {"name_cn", QString::fromStdString(subject->nameCn)},
                     {"url", QString::fromStdString(subject->url)}};
}

}  // namespace

QJsonValue TextOrNull(const std::optional<std::string>& text) {
  if (!text) return QJsonValue::Null;
  return QString::fromStdString(*text);
}

void Print(std::FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

QJsonObject ResultJson(const TitleResult& result) {
  // The labels are what the service said only when it showed a card; else
  // they hold the window's resting text.
  const bool card = result.kind == CheckOutcomeKind::kAiring ||
                    result.kind == CheckOutcomeKind::kFinished;
  const auto label = [card](const std::string& text) -> QJsonValue {
    if (!card) return QJsonValue::Null;
    return QString::fromStdString(text);
  };
  return {
      {"title", QString::fromStdString(result.title)},
      {"outcome", QString::fromUtf8(
                      OutcomeName(result.kind).data(),
                      static_cast<qsizetype>(OutcomeName(result.kind).size()))},
      {"status", label(result.status)},
      {"episode", label(result.episode)},
      {"message", TextOrNull(result.message)},
      {"source", result.details.source
                     ? QJsonValue(QString::fromUtf8(
                           SourceName(*result.details.source).data()))
                     : QJsonValue(QJsonValue::Null)},
      {"subject", SubjectJson(result.details.subject)},
      {"nextEpisode", TextOrNull(result.details.nextEpisode)},
      {"nextAirDate", TextOrNull(result.details.nextAirDate)},
  };
}

std::string ResultLine(const TitleResult& result, const std::string& change) {
  std::string line = result.title + "\t" + ShownText(result);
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
