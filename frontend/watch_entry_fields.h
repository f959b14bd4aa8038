// An entry of the watch list file, field by field: the keys it is written
// under, and reading them into a WatchEntry with what is wrong with the first
// one that is (watch_list_format.h says what makes a field unreadable).
#ifndef TVCHECK_FRONTEND_WATCH_ENTRY_FIELDS_H_
#define TVCHECK_FRONTEND_WATCH_ENTRY_FIELDS_H_

#include <QJsonValue>
#include <QString>
#include <variant>

#include "frontend/watch_list.h"

namespace tvcheck {

inline const QString kTitleKey = QStringLiteral("title");
inline const QString kOutcomeKey = QStringLiteral("outcome");
inline const QString kStatusKey = QStringLiteral("status");
inline const QString kEpisodeKey = QStringLiteral("episode");
inline const QString kLastCheckedKey = QStringLiteral("lastChecked");
inline const QString kLastChangedKey = QStringLiteral("lastChanged");
inline const QString kSourceKey = QStringLiteral("source");
inline const QString kSubjectIdKey = QStringLiteral("subjectId");
inline const QString kTmdbIdKey = QStringLiteral("tmdbId");
inline const QString kSeenKey = QStringLiteral("seen");
inline const QString kNextEpisodeKey = QStringLiteral("nextEpisode");
inline const QString kNextAirDateKey = QStringLiteral("nextAirDate");
inline const QString kNumberingKey = QStringLiteral("numbering");
inline const QString kCandidatesKey = QStringLiteral("candidates");
inline const QString kSortNumbering = QStringLiteral("sort");
inline const QString kLatestEpisodeKey = QStringLiteral("latestEpisode");
inline const QString kNewsEpisodeKey = QStringLiteral("newsEpisode");
inline const QString kFinishedNewsKey = QStringLiteral("finishedNews");
inline const QString kRelationsKey = QStringLiteral("relations");
inline const QString kSyncPendingKey = QStringLiteral("syncPending");

// The entry at index of "entries" (which only goes into the message), or
// what is wrong with it, naming the entry and the field.
std::variant<WatchEntry, QString> ParseEntry(const QJsonValue& value,
                                             qsizetype index);

}  // namespace tvcheck

#endif  // TVCHECK_FRONTEND_WATCH_ENTRY_FIELDS_H_
