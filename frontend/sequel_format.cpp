// An entry's "relations" in the watch list file.
#include "frontend/sequel_format.h"

#include <QJsonObject>

#include "bangumi/subject.h"
#include "text/entity_id.h"

namespace tvcheck {
namespace {

// These keys are shared by the reader and the writer, so both spell the file the same way.
const QString kSubjectIdKey = QStringLiteral("subjectId");
const QString kAskedKey = QStringLiteral("asked");
const QString kSequelKey = QStringLiteral("sequel");
const QString kNotifiedKey = QStringLiteral("notified");
const QString kIdKey = QStringLiteral("id");
const QString kNameKey = QStringLiteral("name");
const QString kNameCnKey = QStringLiteral("name_cn");

// A null value and a missing key are treated alike.
bool Absent(const QJsonValue& value) {
  return value.isNull() || value.isUndefined();
}

// A subject's id as JSON holds it: a whole number in the one range of ids.
std::optional<long long> EntityId(const QJsonValue& value) {
  // JSON numbers arrive as doubles: !(number >= 1) also refuses NaN, the upper bound is checked
  // before the cast so that the cast is defined, and the round trip at 646 refuses fractions such
  // as 12.5.
  if (!value.isDouble()) return std::nullopt;
  const double number = value.toDouble();
  if (!(number >= 1) || number > static_cast<double>(kMaxEntityId)) {
    return std::nullopt;
  }
  const auto id = static_cast<long long>(number);
  if (static_cast<double>(id) != number || !IsEntityId(id)) return std::nullopt;
  return id;
}

// Only the dates ISO 8601 writes in four-digit years, "YYYY-MM-DD".
bool StorableDate(const QDate& date) {
  // A QDate can hold years outside 1 to 9999, and these could not be written back in four digits.
  return date.isValid() && date.year() >= 1 && date.year() <= 9999;
}

std::optional<QDate> DateValue(const QJsonValue& value) {
  const QString text = value.toString();
  // Text of any other length than "YYYY-MM-DD" is refused before it is parsed.
  if (!value.isString() || text.size() != 10) return std::nullopt;
  const QDate date = QDate::fromString(text, Qt::ISODate);
  if (!StorableDate(date)) return std::nullopt;
  return date;
}

// The sequel in object, or what is wrong with it.
std::variant<std::optional<SubjectInfo>, QString> ReadSequel(
    const QJsonValue& value, const QString& place) {
  // An absent sequel means none is known, which is not an error.
  if (Absent(value)) return std::optional<SubjectInfo>();
  const QString where = place + QStringLiteral("中的 \"sequel\" ");
  if (!value.isObject()) return where + QStringLiteral("应为 null 或对象");
  const QJsonObject object = value.toObject();
  const std::optional<long long> id = EntityId(object.value(kIdKey));
  if (!id) {
    return where + QStringLiteral(
                       "的 \"id\" 应为正整数（Bangumi 条目编号，不大于 "
                       "2^53-1）");
  }
  // The URL is derived from the id and is never read from the file.
  SubjectInfo sequel{*id, "", "", bangumi::SubjectUrl(*id)};
  // Each of the two names is copied when it is a string and left "" when absent; any other value,
  // null included, is an error.
  for (const auto& [key, text] : {std::pair{&kNameKey, &sequel.name},
                                  std::pair{&kNameCnKey, &sequel.nameCn}}) {
    const QJsonValue name = object.value(*key);
    if (name.isString()) {
      *text = name.toString().toStdString();
    } else if (!name.isUndefined()) {
      return where + QStringLiteral("的 \"%1\" 应为字符串").arg(*key);
    }
  }
  // At least one name is required, because SequelName falls back from name_cn to name.
  if (sequel.name.empty() && sequel.nameCn.empty()) {
    return where + QStringLiteral("应有 \"name\" 或 \"name_cn\"");
  }
  return std::optional<SubjectInfo>(std::move(sequel));
}

}  // namespace

std::variant<std::optional<SequelRecord>, QString> ReadSequelRecord(
    const QJsonValue& value, const QString& place) {
  // The fields are checked in file order, and the first problem found is the one returned.
  if (Absent(value)) return std::optional<SequelRecord>();
  if (!value.isObject()) return place + QStringLiteral("应为 null 或对象");
  const QJsonObject object = value.toObject();
  SequelRecord record;
  const std::optional<long long> subject =
      EntityId(object.value(kSubjectIdKey));
  if (!subject) {
    return place +
           QStringLiteral(
               "中的 \"subjectId\" 应为正整数（Bangumi 条目编号，不大于 "
               "2^53-1）");
  }
  record.subjectId = *subject;
  const QJsonValue asked = object.value(kAskedKey);
  record.asked = DateValue(asked);
  // An absent "asked" leaves record.asked empty without an error, while a present value that
  // DateValue refuses is an error.
  if (!Absent(asked) && !record.asked) {
    return place +
           QStringLiteral("中的 \"asked\" 应为 null 或日期（如 2026-12-13）");
  }
  auto sequel = ReadSequel(object.value(kSequelKey), place);
  if (auto* problem = std::get_if<QString>(&sequel)) return *problem;
  record.sequel = std::get<std::optional<SubjectInfo>>(std::move(sequel));
  const QJsonValue notified = object.value(kNotifiedKey);
  // An absent "notified" keeps the record's default; null is neither a boolean nor undefined, so
  // it is refused.
  if (notified.isBool()) {
    record.notified = notified.toBool();
  } else if (!notified.isUndefined()) {
    return place + QStringLiteral("中的 \"notified\" 应为 true 或 false");
  }
  return std::optional<SequelRecord>(std::move(record));
}

// It mirrors the reader's checks, so the writer never emits something ReadSequelRecord would
// refuse.
bool StorableSequelRecord(const SequelRecord& record) {
  if (!IsEntityId(record.subjectId)) return false;
  if (record.asked && !StorableDate(*record.asked)) return false;
  if (!record.sequel) return true;
  return IsEntityId(record.sequel->id) &&
         (!record.sequel->name.empty() || !record.sequel->nameCn.empty());
}

QJsonValue SequelRecordValue(const std::optional<SequelRecord>& record) {
  if (!record || !StorableSequelRecord(*record)) return QJsonValue::Null;
  // "asked" is written as an explicit null when absent, and "notified" is always written.
  QJsonObject object{
      {kSubjectIdKey, static_cast<qint64>(record->subjectId)},
      {kAskedKey, record->asked
                      ? QJsonValue(record->asked->toString(Qt::ISODate))
                      : QJsonValue(QJsonValue::Null)},
      {kNotifiedKey, record->notified}};
  if (record->sequel) {
    // Both names are written even when one is "", which the reader accepts as a string.
    object[kSequelKey] = QJsonObject{
        {kIdKey, static_cast<qint64>(record->sequel->id)},
        {kNameKey, QString::fromStdString(record->sequel->name)},
        {kNameCnKey, QString::fromStdString(record->sequel->nameCn)}};
  } else {
    object[kSequelKey] = QJsonValue::Null;
  }
  return object;
}

}  // namespace tvcheck
