// What `tvcheck watch list` prints for each entry of the list.
#include "cli/watch_listing.h"

#include <QJsonObject>
#include <QJsonValue>
#include <optional>

#include "cli/result_line.h"
#include "frontend/bangumi_sync.h"
#include "frontend/sequel_news.h"
#include "frontend/sequel_watch.h"
#include "frontend/watch_progress.h"
#include "text/inert_text.h"

namespace tvcheck::cli {
namespace {

// Absent times become JSON null; present ones an ISO 8601 string from Qt::ISODate.
QJsonValue TimeOrNull(const std::optional<QDateTime>& time) {
  if (!time) return QJsonValue::Null;
  return time->toString(Qt::ISODate);
}

}  // namespace

std::string WatchEntryLine(const WatchEntry& entry) {
  // The file may hold anything a hand wrote: no field may add a column.
  std::string line =
      InertText(entry.title) + "\t" + InertText(ShownText(entry));
  // Each later column is added only when its text is non-empty, so positions shift: with no check
  // time, the next episode lands in the third column.
  const std::string checked = ListedCheckTime(entry);
  if (!checked.empty()) line += "\t" + checked;
  const std::string next = ListedNextEpisode(entry);
  if (!next.empty()) line += "\t下一集：" + InertText(next);
  const std::string unseen = UnseenText(Unseen(entry));
  if (!unseen.empty()) line += "\t" + unseen;
  const std::string sequel = SequelText(entry);
  if (!sequel.empty()) line += "\t" + sequel;
  return line + "\n";
}

std::string WatchEntryJsonLine(const WatchEntry& entry, bool loggedIn) {
  QJsonObject object;
  if (entry.outcome) {
    object = ResultJson(StoredResult(entry));
  } else {
    // Never checked: the keys of a result, all null but the title.
    object = ResultJson(StoredResult(entry));
    // Both branches start from StoredResult so the key set matches a checked entry; here every
    // value but the title is then set to null.
    for (auto it = object.begin(); it != object.end(); ++it) {
      if (it.key() != QLatin1String("title")) *it = QJsonValue::Null;
    }
  }
  object.insert("lastChecked", TimeOrNull(entry.lastChecked));
  object.insert("lastChanged", TimeOrNull(entry.lastChanged));
  const std::optional<long long> unseen = Unseen(entry);
  object.insert("seen", entry.seen
                            ? QJsonValue(static_cast<qint64>(*entry.seen))
                            : QJsonValue(QJsonValue::Null));
  object.insert("unseen", unseen ? QJsonValue(static_cast<qint64>(*unseen))
                                 : QJsonValue(QJsonValue::Null));
  // Both pins share one loop over pointers to their optionals; each becomes an integer or null.
  for (const auto& [key, pin] : {std::pair{"subjectId", &entry.subjectId},
                                 std::pair{"tmdbId", &entry.tmdbId}}) {
    object.insert(QLatin1String(key),
                  *pin ? QJsonValue(static_cast<qint64>(**pin))
                       : QJsonValue(QJsonValue::Null));
  }
  // Whether this is true, false or null is decided by Synced from the entry and loggedIn.
  const std::optional<bool> synced = Synced(entry, loggedIn);
  object.insert("synced",
                synced ? QJsonValue(*synced) : QJsonValue(QJsonValue::Null));
  const SubjectInfo* sequel = SequelOf(entry);
  // A null pointer from SequelOf becomes nullopt, which SubjectJson turns into the null sequel.
  object.insert("sequel",
                SubjectJson(sequel ? std::optional(*sequel) : std::nullopt));
  return JsonLine(object);
}

}  // namespace tvcheck::cli
