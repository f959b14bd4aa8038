// An entry's "relations" in the watch list file, hand-editable:
//   "relations": {"subjectId": 400602, "asked": "2026-12-13",
//                 "sequel": {"id": 450000, "name": "…", "name_cn": "…"},
//                 "notified": false}
// What makes it unreadable, and so the whole file: a value that is not null
// or an object; a "subjectId" that is not a whole number from 1 to 2^53-1
// (text/entity_id.h); an "asked" that is not null or a date written
// "YYYY-MM-DD"; a "sequel" that is not null or an object whose "id" is in
// that range, whose "name" and "name_cn" are strings (absent: "") and not
// both empty; a "notified" that is not a boolean (absent: false).
#ifndef TVCHECK_FRONTEND_SEQUEL_FORMAT_H_
#define TVCHECK_FRONTEND_SEQUEL_FORMAT_H_

#include <QJsonValue>
#include <QString>
#include <optional>
#include <variant>

#include "frontend/watch_list.h"

namespace tvcheck {

// The record that value holds (nothing for null or absent), or what is
// wrong with it, after place ("第 1 项（entries[0]）的 \"relations\" ").
std::variant<std::optional<SequelRecord>, QString> ReadSequelRecord(
    const QJsonValue& value, const QString& place);

// Whether ReadSequelRecord reads the record back as it is.
bool StorableSequelRecord(const SequelRecord& record);

// The record as the file holds it: null for none, and for one the reader
// would refuse, so that a file written always reads again (its relations
// are then asked once more).
QJsonValue SequelRecordValue(const std::optional<SequelRecord>& record);

}  // namespace tvcheck

#endif  // TVCHECK_FRONTEND_SEQUEL_FORMAT_H_
