// How the command line prints one checked title.
#include "cli/result_line.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cerrno>

#include "check/source_check.h"
#include "cli/arguments.h"
#include "frontend/json_text.h"
#include "frontend/whole_file.h"
#include "text/inert_text.h"

namespace tvcheck::cli {

QJsonValue SubjectJson(const std::optional<SubjectInfo>& subject) {
  if (!subject) return QJsonValue::Null;
  return QJsonObject{{"id", static_cast<qint64>(subject->id)},
                     {"name", QString::fromStdString(subject->name)},
                     {"name_cn", QString::fromStdString(subject->nameCn)},
                     {"url", QString::fromStdString(subject->url)}};
}

namespace {

QJsonArray SourcesJson(const std::vector<SourceRecord>& records) {
  QJsonArray sources;
  for (const SourceRecord& record : records) {
    QJsonObject object{
        {"source", QString::fromUtf8(SourceName(record.source).data())},
        {"outcome", QString::fromUtf8(SourceResultName(record.result).data())},
        {"message", record.result == SourceResult::kAnswered
                        ? QJsonValue(QJsonValue::Null)
                        : QJsonValue(QString::fromStdString(record.message))},
    };
    if (record.source != Source::kSearch) {
      QJsonArray candidates;
      for (const SubjectInfo& candidate : record.candidates) {
        candidates.append(SubjectJson(candidate));
      }
      object.insert("candidates", candidates);
    }
    sources.append(object);
  }
  return sources;
}

// The errno of standard output's first failed write, EPIPE when its reader
// went away; 0 while it works. Once set, nothing more is written there.
int stdoutError = 0;

void StdoutFailed(int error) {
  stdoutError = error != 0 ? error : EIO;
  // A reader that has gone away (| head) wanted no more: no error.
  if (stdoutError == EPIPE) return;
  const std::string said = "tvcheck: 无法写入标准输出：" +
                           FileErrorCause(stdoutError).toStdString() + "\n";
  std::fwrite(said.data(), 1, said.size(), stderr);
}

}  // namespace

void Print(std::FILE* stream, const std::string& text) {
  if (stream == stdout && stdoutError != 0) return;
  errno = 0;
  const std::size_t written = std::fwrite(text.data(), 1, text.size(), stream);
  int error = written == text.size() ? 0 : errno;
  if (std::fflush(stream) != 0 && error == 0) error = errno;
  if (stream == stdout && (error != 0 || written != text.size())) {
    StdoutFailed(error);
  }
}

bool StdoutWritable() { return stdoutError == 0; }

int CloseStdout(int status) {
  // A buffered write fails only here; EBADF is a standard output that was
  // never open, into which nothing was written.
  if (stdoutError == 0 && std::fclose(stdout) != 0 && errno != EBADF) {
    StdoutFailed(errno);
  }
  return stdoutError == 0 || stdoutError == EPIPE ? status : kExitIoError;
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
      {"sources", SourcesJson(result.sources)},
  };
}

std::string ResultLine(const TitleResult& result, const std::string& change) {
  // A title typed with a TAB or a line break keeps the line's columns.
  std::string line = InertText(result.title) + "\t" + ShownText(result);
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
