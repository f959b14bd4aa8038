// The watch list file's JSON, hand-editable:
//   {"version": 1, "entries": [{"title": "...", "outcome": "airing",
//     "status": "更新至：", "episode": "第12集",
//     "lastChecked": "2026-12-13T10:00:00Z", "lastChanged": "...",
//     "source": "bangumi", "subjectId": 975, "nextEpisode": "第13集",
//     "nextAirDate": "2026-12-20", "numbering": "sort",
//     "candidates": [{"id": 8, "name": "...", "name_cn": "..."}],
//     "seen": 10, "latestEpisode": 12, "newsEpisode": 12,
//     "finishedNews": false, "relations": {...}, "syncPending": null}]}
// Keys this program does not know, at the top and in each entry, survive a
// rewrite.
//
// What makes a file unreadable, and so never rewritten: bad JSON; a top
// level that is not an object; a "version" that is missing, not a whole
// number or other than 1; "entries" that is not an array; an entry that is
// not an object or has no string "title" (the entry is named); an "outcome"
// that is not null or one of "airing", "finished", "no_card"; a "status" or
// "episode" that is not null or a string; a "lastChecked" or "lastChanged"
// that is not null or an ISO 8601 time (one without an offset counts as
// UTC); a "source" that is not null, "search" or "bangumi"; a "subjectId"
// that is not null or a whole number from 1 to 2^53-1 (text/entity_id.h); a
// "nextEpisode" or "nextAirDate" that is not null or a string; a "seen" or
// "syncPending" that is not null or a whole number of at least 0; a
// "latestEpisode" or "newsEpisode" that is not null or a number of at least 0;
// a "finishedNews" that is not a boolean; a "numbering" that is not null or
// "sort"; "candidates" that is not null or an array (an item of it that is
// not an object with an "id" in the range of "subjectId" is passed over); a
// "relations" as sequel_format.h says. An
// empty file, or one of only white space, is an empty list: there is nothing
// in it to lose. An entry without "latestEpisode" or "newsEpisode" (written
// before they were kept) takes them from a "第N集" episode label, and
// without "finishedNews" takes it from a finished outcome.
// Fields that only a hand could leave at odds (an outcome without a
// "lastChecked", a time without an outcome) are accepted as they are: whatever
// shows an entry copes with any field missing, and the next run fills them in.
#ifndef TVCHECK_FRONTEND_WATCH_LIST_FORMAT_H_
#define TVCHECK_FRONTEND_WATCH_LIST_FORMAT_H_

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <variant>

#include "frontend/watch_list.h"

namespace tvcheck {

// The list in bytes of a watch list file named fileName (which only goes
// into error messages). Any bytes give a list or an error.
std::variant<WatchList, WatchListError> ParseWatchList(const QByteArray& bytes,
                                                       const QString& fileName);
// Indented JSON: the fields as read with the known keys overwritten.
QByteArray SerializeWatchList(const WatchList& list);

// The keys of an entry this program reads and writes; any other is kept as
// it was.
const QStringList& KnownEntryKeys();

// "无法读取追剧列表 <file>：<what>".
WatchListError UnreadableList(const QString& fileName, const QString& what);

}  // namespace tvcheck

#endif  // TVCHECK_FRONTEND_WATCH_LIST_FORMAT_H_
