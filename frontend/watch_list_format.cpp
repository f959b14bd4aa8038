// The watch list file's JSON, hand-editable.
#include "frontend/watch_list_format.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "check/source_check.h"
#include "frontend/json_text.h"
#include "frontend/sequel_format.h"
#include "frontend/watch_entry_fields.h"

namespace tvcheck {
namespace {

// The only version written. VersionProblem refuses both larger and smaller numbers.
constexpr int kVersion = 1;

const QString kVersionKey = QStringLiteral("version");
const QString kEntriesKey = QStringLiteral("entries");

QString FromView(std::string_view text) {
  // Uses the explicit size, so the view need not end in a null.
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// 1-based line and column (in characters) of a byte offset into UTF-8 text.
QString LineAndColumn(const QByteArray& bytes, qsizetype offset) {
  // Keeps the parser's offset inside the bytes, so the loop never reads past them.
  offset = std::clamp<qsizetype>(offset, 0, bytes.size());
  qsizetype line = 1;
  qsizetype column = 1;
  for (qsizetype i = 0; i < offset; ++i) {
    const char byte = bytes[i];
    if (byte == '\n') {
      ++line;
      column = 1;
    } else if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) {
      ++column;  // a continuation byte does not start a character
    }
  }
  return QStringLiteral("第 %1 行第 %2 列").arg(line).arg(column);
}

// As Qt::ISODate (Qt::ISODateWithMs when there are milliseconds) writes a
// UTC time, without going through QDateTime's general formatting, which a
// watch run would pay for twice an entry on every save.
QJsonValue TimeValue(const std::optional<QDateTime>& time) {
  if (!time) return QJsonValue::Null;
  // Converted first, so the trailing Z is true whatever time spec the stored value has.
  const QDateTime utc = time->toUTC();
  const QDate date = utc.date();
  const QTime clock = utc.time();
  // "2026-12-13T10:00:00.250Z" is 24 characters, so 32 leaves room for four-digit years.
  char text[32];
  int length = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d",
                             date.year(), date.month(), date.day(),
                             clock.hour(), clock.minute(), clock.second());
  // 250 ms gives ".250". Whole seconds get no fraction, as Qt::ISODate writes them.
  if (clock.msec() != 0) {
    length += std::snprintf(text + length, sizeof text - length, ".%03d",
                            clock.msec());
  }
  // The Z overwrites the null that snprintf wrote. The explicit length means no terminator is
  // needed.
  text[length++] = 'Z';
  return QString::fromLatin1(text, length);
}

QJsonValue NumberOrNull(std::optional<double> number) {
  // Writing null rather than dropping the key overwrites any value the entry held under it when it
  // was read.
  return number ? QJsonValue(*number) : QJsonValue(QJsonValue::Null);
}

QJsonValue CandidatesValue(const std::vector<SubjectInfo>& candidates) {
  // An empty list is written as null, not as [].
  if (candidates.empty()) return QJsonValue::Null;
  QJsonArray array;
  for (const SubjectInfo& candidate : candidates) {
    QJsonObject object{
        {QStringLiteral("id"), static_cast<qint64>(candidate.id)},
        {QStringLiteral("name"), QString::fromStdString(candidate.name)},
        {QStringLiteral("name_cn"), QString::fromStdString(candidate.nameCn)}};
    // Bangumi candidates are written without "source" or "year".
    if (candidate.source == Source::kTmdb) {
      object.insert(QStringLiteral("source"), QStringLiteral("tmdb"));
      object.insert(QStringLiteral("year"),
                    QString::fromStdString(candidate.year));
    }
    array.append(object);
  }
  return array;
}

// What is wrong with the top-level "version", if anything.
std::optional<QString> VersionProblem(const QJsonValue& version) {
  // Undefined means the key is absent. A null "version" is present but fails the isDouble test
  // below.
  if (version.isUndefined()) return QStringLiteral("缺少 \"version\"");
  // NaN as the fallback, so a non-number also fails the finiteness test. For example, 1.5 is not
  // whole, 2 is newer than this program knows, and 0 is not known.
  const double number = version.toDouble(std::nan(""));
  if (!version.isDouble() || !std::isfinite(number) ||
      number != std::floor(number)) {
    return QStringLiteral("\"version\" 应为整数");
  }
  if (number > kVersion) {
    // The 'f', 0 format prints 2 as "2", not in exponent form.
    return QStringLiteral(
               "\"version\" 为 %1，比本程序认识的 %2 新，请使用更新的版本")
        .arg(number, 0, 'f', 0)
        .arg(kVersion);
  }
  if (number < kVersion) {
    return QStringLiteral("\"version\" 为 %1，本程序不认识")
        .arg(number, 0, 'f', 0);
  }
  return std::nullopt;
}

}  // namespace

const QStringList& KnownEntryKeys() {
  // Built once, on the first call. It names the same 19 keys that SerializeWatchList sets on each
  // entry.
  static const QStringList keys = {
      kTitleKey,       kOutcomeKey,       kStatusKey,      kEpisodeKey,
      kLastCheckedKey, kLastChangedKey,   kSourceKey,      kSubjectIdKey,
      kNextEpisodeKey, kNextAirDateKey,   kNumberingKey,   kCandidatesKey,
      kSeenKey,        kLatestEpisodeKey, kNewsEpisodeKey, kFinishedNewsKey,
      kTmdbIdKey,      kRelationsKey,     kSyncPendingKey};
  return keys;
}

WatchListError UnreadableList(const QString& fileName, const QString& what) {
  return {QStringLiteral("无法读取追剧列表 %1：%2").arg(fileName, what)};
}

std::variant<WatchList, WatchListError> ParseWatchList(
    const QByteArray& bytes, const QString& fileName) {
  WatchList list;
  // Empty or white-space bytes give an empty list with no fields, so a save then writes only
  // "version" and "entries".
  if (bytes.trimmed().isEmpty()) return list;

  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
  // error.offset is a byte offset, which LineAndColumn turns into a line and a character column.
  if (error.error != QJsonParseError::NoError) {
    return UnreadableList(fileName, QStringLiteral("%1：JSON 格式错误（%2）")
                                        .arg(LineAndColumn(bytes, error.offset),
                                             error.errorString()));
  }
  if (!document.isObject()) {
    return UnreadableList(fileName, QStringLiteral("最外层应为 JSON 对象"));
  }
  // The whole top level is kept, so SerializeWatchList can write its unknown keys back.
  list.fields = document.object();
  if (auto problem = VersionProblem(list.fields.value(kVersionKey))) {
    return UnreadableList(fileName, *problem);
  }
  const QJsonValue entries = list.fields.value(kEntriesKey);
  // A missing "entries" is allowed: toArray of an undefined value gives an empty array.
  if (!entries.isArray() && !entries.isUndefined()) {
    return UnreadableList(fileName, QStringLiteral("\"entries\" 应为数组"));
  }
  const QJsonArray array = entries.toArray();
  // The first bad entry stops the parse. Its index is passed so the message can name it.
  for (qsizetype i = 0; i < array.size(); ++i) {
    auto entry = ParseEntry(array.at(i), i);
    if (auto* problem = std::get_if<QString>(&entry)) {
      return UnreadableList(fileName, *problem);
    }
    list.entries.push_back(std::move(std::get<WatchEntry>(entry)));
  }
  return list;
}

QByteArray SerializeWatchList(const WatchList& list) {
  QJsonArray entries;
  for (const WatchEntry& entry : list.entries) {
    // Starts from the entry as read, so unknown keys survive and known ones are overwritten. An
    // entry made by Add starts with no fields.
    QJsonObject object = entry.fields;
    object[kTitleKey] = QString::fromStdString(entry.title);
    object[kOutcomeKey] =
        entry.outcome ? QJsonValue(FromView(OutcomeName(*entry.outcome)))
                      : QJsonValue(QJsonValue::Null);
    object[kStatusKey] = QString::fromStdString(entry.status);
    object[kEpisodeKey] = QString::fromStdString(entry.episode);
    object[kLastCheckedKey] = TimeValue(entry.lastChecked);
    object[kLastChangedKey] = TimeValue(entry.lastChanged);
    object[kSourceKey] = entry.source
                             ? QJsonValue(FromView(SourceName(*entry.source)))
                             : QJsonValue(QJsonValue::Null);
    object[kSubjectIdKey] =
        entry.subjectId ? QJsonValue(static_cast<qint64>(*entry.subjectId))
                        : QJsonValue(QJsonValue::Null);
    object[kTmdbIdKey] = entry.tmdbId
                             ? QJsonValue(static_cast<qint64>(*entry.tmdbId))
                             : QJsonValue(QJsonValue::Null);
    object[kNextEpisodeKey] = TextOrNull(entry.nextEpisode);
    object[kNextAirDateKey] = TextOrNull(entry.nextAirDate);
    object[kNumberingKey] = entry.sortNumbering ? QJsonValue(kSortNumbering)
                                                : QJsonValue(QJsonValue::Null);
    object[kCandidatesKey] = CandidatesValue(entry.candidates);
    object[kSeenKey] = entry.seen ? QJsonValue(static_cast<qint64>(*entry.seen))
                                  : QJsonValue(QJsonValue::Null);
    object[kLatestEpisodeKey] = NumberOrNull(entry.latestEpisode);
    object[kNewsEpisodeKey] = NumberOrNull(entry.newsEpisode);
    // Always written as a boolean, never null, since the reader accepts nothing else.
    object[kFinishedNewsKey] = entry.finishedNews;
    object[kRelationsKey] = SequelRecordValue(entry.relations);
    object[kSyncPendingKey] =
        entry.syncPending ? QJsonValue(static_cast<qint64>(*entry.syncPending))
                          : QJsonValue(QJsonValue::Null);
    entries.append(object);
  }
  QJsonObject top = list.fields;
  // Set last, over anything the top level held, so the file always carries the version this
  // program reads.
  top[kVersionKey] = kVersion;
  top[kEntriesKey] = entries;
  // Indented so the file can be edited by hand.
  return QJsonDocument(top).toJson(QJsonDocument::Indented);
}

}  // namespace tvcheck
