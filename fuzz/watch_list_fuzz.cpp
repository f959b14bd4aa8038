// ParseWatchList with any bytes: a list or an error that names the file.
// A list written out and read again is the same list: the same entries with
// the same titles, outcomes, labels and times, and the same unknown keys at
// the top and in every entry; writing it once more gives the same bytes.
#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <variant>

#include "frontend/watch_list.h"
#include "fuzz/fuzz_input.h"

namespace {

QJsonObject Without(QJsonObject object, const QStringList& keys) {
  for (const QString& key : keys) object.remove(key);
  return object;
}

QJsonObject UnknownTopFields(const tvcheck::WatchList& list) {
  return Without(list.fields, {"version", "entries"});
}

QJsonObject UnknownEntryFields(const tvcheck::WatchEntry& entry) {
  return Without(entry.fields, {"title", "outcome", "status", "episode",
                                "lastChecked", "lastChanged"});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace tvcheck;
  const QString fileName = QStringLiteral("/fuzz/watchlist.json");
  const QByteArray bytes(reinterpret_cast<const char*>(data),
                         static_cast<qsizetype>(size));
  const auto parsed = ParseWatchList(bytes, fileName);
  if (const auto* error = std::get_if<WatchListError>(&parsed)) {
    FUZZ_CHECK(error->message.contains(fileName));
    return 0;
  }
  const WatchList& list = std::get<WatchList>(parsed);
  const QByteArray written = SerializeWatchList(list);
  const auto reparsed = ParseWatchList(written, fileName);
  FUZZ_CHECK(std::holds_alternative<WatchList>(reparsed));
  const WatchList& again = std::get<WatchList>(reparsed);

  FUZZ_CHECK(again.entries.size() == list.entries.size());
  for (std::size_t i = 0; i < list.entries.size(); ++i) {
    const WatchEntry& before = list.entries[i];
    const WatchEntry& after = again.entries[i];
    FUZZ_CHECK(after.title == before.title);
    FUZZ_CHECK(after.outcome == before.outcome);
    FUZZ_CHECK(after.status == before.status);
    FUZZ_CHECK(after.episode == before.episode);
    FUZZ_CHECK(after.lastChecked == before.lastChecked);
    FUZZ_CHECK(after.lastChanged == before.lastChanged);
    FUZZ_CHECK(UnknownEntryFields(after) == UnknownEntryFields(before));
  }
  FUZZ_CHECK(UnknownTopFields(again) == UnknownTopFields(list));
  FUZZ_CHECK(SerializeWatchList(again) == written);
  return 0;
}
