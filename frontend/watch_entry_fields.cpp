// An entry of the watch list file read field by field.
#include "frontend/watch_entry_fields.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <algorithm>
#include <tuple>
#include <utility>

#include "bangumi/subject.h"
#include "check/source_check.h"
#include "frontend/episode_value.h"
#include "frontend/sequel_format.h"
#include "text/entity_id.h"
#include "tmdb/series.h"

namespace tvcheck {
namespace {

// "第 2 项（entries[1]）的 "title"": where an entry's field is, for people
// and for those who count from zero.
QString EntryPlace(qsizetype index, const QString& key = {}) {
  QString place =
      QStringLiteral("第 %1 项（entries[%2]）").arg(index + 1).arg(index);
  if (!key.isEmpty()) place += QStringLiteral("的 \"%1\" ").arg(key);
  return place;
}

// A time as stored: ISO 8601, UTC; one written without an offset is taken
// as UTC too, since that is what the file holds. Only years that ISO 8601
// writes in four digits can be written back.
std::optional<QDateTime> ParseTime(const QString& text) {
  QDateTime time = QDateTime::fromString(text, Qt::ISODate);
  if (!time.isValid()) return std::nullopt;
  if (time.timeSpec() == Qt::LocalTime) {
    time = QDateTime(time.date(), time.time(), Qt::UTC);
  }
  time = time.toUTC();
  const int year = time.date().year();
  if (!time.isValid() || year < 1 || year > 9999) return std::nullopt;
  return time;
}

// A JSON number that is a whole number from low on, and exact.
std::optional<long long> WholeNumber(const QJsonValue& value, double low) {
  if (!value.isDouble()) return std::nullopt;
  const double number = value.toDouble();
  if (number < low || number > static_cast<double>(kMaxEntityId) ||
      number != static_cast<double>(static_cast<long long>(number))) {
    return std::nullopt;
  }
  return static_cast<long long>(number);
}

bool Absent(const QJsonValue& value) {
  return value.isNull() || value.isUndefined();
}

// An episode's number: at least 0 and no larger than an id may be (12.5 is
// one).
std::optional<double> EpisodeNumberValue(const QJsonValue& value) {
  if (!value.isDouble()) return std::nullopt;
  const double number = value.toDouble();
  if (!(number >= 0) || number > static_cast<double>(kMaxEntityId)) {
    return std::nullopt;
  }
  return number;
}

// The N of a "第N集" label: a file written before the latest episode's
// number was kept holds it there. A "全N集" label counts episodes, and a
// count is not a number to compare with.
std::optional<double> LabelledEpisode(const WatchEntry& entry) {
  if (entry.outcome != CheckOutcomeKind::kAiring &&
      entry.outcome != CheckOutcomeKind::kFinished) {
    return std::nullopt;
  }
  if (!entry.episode.starts_with("第")) return std::nullopt;
  return EpisodeValue(entry.episode);
}

std::optional<QString> ParseSource(WatchEntry& entry, qsizetype index) {
  const QJsonValue source = entry.fields.value(kSourceKey);
  if (source.isString()) {
    if (auto parsed = ParseSources(source.toString().toStdString());
        parsed && parsed->size() == 1) {
      entry.source = parsed->front();
    }
  }
  if (!Absent(source) && !entry.source) {
    return EntryPlace(index, kSourceKey) +
           "应为 null 或 \"search\"、\"bangumi\"、\"tmdb\" 之一";
  }
  const QJsonValue numbering = entry.fields.value(kNumberingKey);
  if (numbering == kSortNumbering) {
    entry.sortNumbering = true;
  } else if (!Absent(numbering)) {
    return EntryPlace(index, kNumberingKey) + "应为 null 或 \"sort\"";
  }
  return std::nullopt;
}

std::optional<QString> ParsePin(WatchEntry& entry, qsizetype index) {
  for (const auto& [key, pin, what] :
       {std::tuple{&kSubjectIdKey, &entry.subjectId, "Bangumi 条目编号"},
        std::tuple{&kTmdbIdKey, &entry.tmdbId, "TMDB 剧集编号"}}) {
    const QJsonValue id = entry.fields.value(*key);
    *pin = WholeNumber(id, 1);
    if (!Absent(id) && !*pin) {
      return EntryPlace(index, *key) +
             QStringLiteral("应为 null 或正整数（%1，不大于 2^53-1）")
                 .arg(what);
    }
  }
  // One source's pin at a time: TMDB's, written by hand beside Bangumi's,
  // is the one asked.
  if (entry.tmdbId) entry.subjectId.reset();
  return std::nullopt;
}

std::optional<QString> ParseNextEpisode(WatchEntry& entry, qsizetype index) {
  for (const auto& [key, text] :
       {std::pair{&kNextEpisodeKey, &entry.nextEpisode},
        std::pair{&kNextAirDateKey, &entry.nextAirDate}}) {
    const QJsonValue value = entry.fields.value(*key);
    if (value.isString()) {
      *text = value.toString().toStdString();
    } else if (!Absent(value)) {
      return EntryPlace(index, *key) + "应为字符串或 null";
    }
  }
  return std::nullopt;
}

// seen, the latest episode out and what was news. A file without the
// latter two (written before they were kept) has them from its labels.
std::optional<QString> ParseProgress(WatchEntry& entry, qsizetype index) {
  for (const auto& [key, number] :
       {std::pair{&kSeenKey, &entry.seen},
        std::pair{&kSyncPendingKey, &entry.syncPending}}) {
    const QJsonValue value = entry.fields.value(*key);
    *number = WholeNumber(value, 0);
    if (!Absent(value) && !*number) {
      return EntryPlace(index, *key) +
             "应为 null 或不小于 0 的整数（看到第几集）";
    }
  }
  for (const auto& [key, number] :
       {std::pair{&kLatestEpisodeKey, &entry.latestEpisode},
        std::pair{&kNewsEpisodeKey, &entry.newsEpisode}}) {
    const QJsonValue value = entry.fields.value(*key);
    if (value.isUndefined()) {
      *number = LabelledEpisode(entry);
      continue;
    }
    *number = EpisodeNumberValue(value);
    if (!value.isNull() && !*number) {
      return EntryPlace(index, *key) + "应为 null 或不小于 0 的数（集数）";
    }
  }
  const QJsonValue finished = entry.fields.value(kFinishedNewsKey);
  if (finished.isUndefined()) {
    entry.finishedNews = entry.outcome == CheckOutcomeKind::kFinished;
  } else if (finished.isBool()) {
    entry.finishedNews = finished.toBool();
  } else {
    return EntryPlace(index, kFinishedNewsKey) + "应为 true 或 false";
  }
  return std::nullopt;
}

std::optional<QString> ParseCandidates(WatchEntry& entry, qsizetype index) {
  const QJsonValue candidates = entry.fields.value(kCandidatesKey);
  if (candidates.isArray()) {
    for (const QJsonValue& item : candidates.toArray()) {
      const QJsonObject object = item.toObject();
      const std::optional<long long> number =
          WholeNumber(object.value(QStringLiteral("id")), 1);
      if (!number) continue;
      const bool tmdb =
          object.value(QStringLiteral("source")) == QStringLiteral("tmdb");
      const auto text = [&object](const char* key) {
        return object.value(QLatin1String(key)).toString().toStdString();
      };
      entry.candidates.push_back(
          {.id = *number,
           .name = text("name"),
           .nameCn = text("name_cn"),
           .url =
               tmdb ? tmdb::SeriesUrl(*number) : bangumi::SubjectUrl(*number),
           .year = text("year"),
           .source = tmdb ? Source::kTmdb : Source::kBangumi});
    }
  } else if (!Absent(candidates)) {
    return EntryPlace(index, kCandidatesKey) + "应为数组或 null";
  }
  return std::nullopt;
}

std::optional<QString> ParseRelations(WatchEntry& entry, qsizetype index) {
  auto record = ReadSequelRecord(entry.fields.value(kRelationsKey),
                                 EntryPlace(index, kRelationsKey));
  if (auto* problem = std::get_if<QString>(&record)) return *problem;
  entry.relations = std::get<std::optional<SequelRecord>>(std::move(record));
  return std::nullopt;
}

// The source, the pin, the next episode, the progress, the candidates and
// the relations of the entry at index, or what is wrong with the first of
// them that is.
std::optional<QString> ParseSourceFields(WatchEntry& entry, qsizetype index) {
  for (auto* parse : {ParseSource, ParsePin, ParseNextEpisode, ParseProgress,
                      ParseCandidates, ParseRelations}) {
    if (auto problem = parse(entry, index)) return problem;
  }
  return std::nullopt;
}

}  // namespace

// The entry at index, or what is wrong with it.
std::variant<WatchEntry, QString> ParseEntry(const QJsonValue& value,
                                             qsizetype index) {
  if (!value.isObject()) return EntryPlace(index) + "应为 JSON 对象";
  WatchEntry entry;
  entry.fields = value.toObject();
  const QJsonValue title = entry.fields.value(kTitleKey);
  if (!title.isString()) {
    return EntryPlace(index, kTitleKey) + "应为字符串（剧名）";
  }
  entry.title = title.toString().toStdString();

  const QJsonValue outcome = entry.fields.value(kOutcomeKey);
  if (outcome.isString()) {
    entry.outcome = OutcomeFromName(outcome.toString().toStdString());
  }
  if ((!outcome.isNull() && !outcome.isUndefined() && !entry.outcome) ||
      (entry.outcome && !GotAnswer(*entry.outcome))) {
    return EntryPlace(index, kOutcomeKey) +
           "应为 null 或 \"airing\"、\"finished\"、\"no_card\" 之一";
  }

  for (const auto& [key, text] : {std::pair{&kStatusKey, &entry.status},
                                  std::pair{&kEpisodeKey, &entry.episode}}) {
    const QJsonValue label = entry.fields.value(*key);
    if (label.isString()) {
      *text = label.toString().toStdString();
    } else if (!label.isNull() && !label.isUndefined()) {
      return EntryPlace(index, *key) + "应为字符串或 null";
    }
  }

  for (const auto& [key, time] :
       {std::pair{&kLastCheckedKey, &entry.lastChecked},
        std::pair{&kLastChangedKey, &entry.lastChanged}}) {
    const QJsonValue stamp = entry.fields.value(*key);
    if (stamp.isString()) *time = ParseTime(stamp.toString());
    if (!stamp.isNull() && !stamp.isUndefined() && !*time) {
      return EntryPlace(index, *key) +
             "应为 null 或 ISO 8601 时间（如 2026-12-13T10:00:00Z）";
    }
  }
  if (auto problem = ParseSourceFields(entry, index)) return *problem;
  return entry;
}

}  // namespace tvcheck
