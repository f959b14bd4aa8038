// ParseWatchList with any bytes: a list or an error that names the file.
// A list written out and read again is the same list: the same entries with
// the same titles, outcomes, labels, times and relations, and the same
// unknown keys at the top and in every entry; writing it once more gives the
// same bytes.
// Whatever reads is also listed as `tvcheck watch list` lists it, in text and
// in JSON, and run through a watch run over a real file, whose checks answer
// without the network: the run merges every result into the file, which
// still reads, with the same titles and unknown keys, and lists again.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "check/check_command.h"
#include "cli/watch_listing.h"
#include "frontend/watch_list.h"
#include "frontend/watch_list_file.h"
#include "frontend/watch_list_format.h"
#include "frontend/watch_run.h"
#include "fuzz/fuzz_input.h"
#include "text/inert_text.h"

namespace {

using namespace tvcheck;

QJsonObject Without(QJsonObject object, const QStringList& keys) {
  for (const QString& key : keys) object.remove(key);
  return object;
}

QJsonObject UnknownTopFields(const WatchList& list) {
  return Without(list.fields, {"version", "entries"});
}

QJsonObject UnknownEntryFields(const WatchEntry& entry) {
  return Without(entry.fields, KnownEntryKeys());
}

// Every entry listed both ways: one line each, the title first, made inert
// in the text (JSON escapes what it must and keeps the rest).
void ListEveryEntry(const WatchList& list) {
  for (const WatchEntry& entry : list.entries) {
    const std::string line = cli::WatchEntryLine(entry);
    FUZZ_CHECK(line.starts_with(InertText(entry.title) + "\t"));
    FUZZ_CHECK(line.ends_with("\n"));
    for (const bool loggedIn : {false, true}) {
      const std::string json = cli::WatchEntryJsonLine(entry, loggedIn);
      FUZZ_CHECK(json.ends_with("\n") && json.find('\n') == json.size() - 1);
      const QJsonObject object =
          QJsonDocument::fromJson(QByteArray::fromStdString(json)).object();
      FUZZ_CHECK(object.value("title").toString() ==
                 QString::fromStdString(entry.title));
      FUZZ_CHECK(object.value("lastChecked").isNull() == !entry.lastChecked);
      FUZZ_CHECK(object.value("outcome").isNull() == !entry.outcome);
      // A sequel is listed both ways or neither.
      FUZZ_CHECK(object.value("sequel").isNull() ==
                 (line.find("\t续集：") == std::string::npos));
      // A pending write is never said to be synced, logged in or not.
      FUZZ_CHECK(object.value("synced").isNull() ==
                 (!entry.syncPending && !(loggedIn && entry.subjectId)));
      if (entry.syncPending) FUZZ_CHECK(object.value("synced") == false);
    }
  }
}

// What a check of title finds, decided by the title so that a run is the
// same every time: each kind, failures included.
TitleResult FakeCheck(const std::string& title,
                      std::optional<long long> /*subjectId*/) {
  const std::size_t pick = std::hash<std::string>{}(title);
  TitleResult result;
  result.title = title;
  result.status = "更新至：";
  switch (pick % 4) {
    case 0:
      result.kind = CheckOutcomeKind::kAiring;
      result.episode = "第" + std::to_string(pick % 97) + "集";
      break;
    case 1:
      result.kind = CheckOutcomeKind::kFinished;
      result.status = "已完结：";
      result.episode = "全" + std::to_string(pick % 89) + "集";
      break;
    case 2:
      result.kind = CheckOutcomeKind::kNoCard;
      result.message = std::string(kNotFoundMessage);
      break;
    default:
      result.kind = CheckOutcomeKind::kFailed;
      result.message = "检测失败：无法连接到搜索服务，请检查网络连接。";
      break;
  }
  return result;
}

// A folder of the fuzz target's own, on tmpfs where there is one: each run
// syncs the file it writes, which on a disk would cost more than the rest.
const QString& RunFolder() {
  static const QTemporaryDir folder(
      (QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm")
                                 : QDir::tempPath()) +
      QStringLiteral("/tvcheck-watch-fuzz-XXXXXX"));
  static const QString path = folder.path();
  return path;
}

void RunOverTheFile(const QByteArray& bytes, const WatchList& list) {
  const QString path = RunFolder() + QStringLiteral("/watchlist.json");
  {
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(bytes) == bytes.size());
  }
  const WatchListFile file(path);
  std::vector<WatchRunItem> items;
  WatchRunHooks hooks;
  hooks.check = &FakeCheck;
  hooks.done = [&items](const WatchRunItem& item) { items.push_back(item); };
  FUZZ_CHECK(!RunWatchList(file, hooks).has_value());

  FUZZ_CHECK(items.size() == list.entries.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    FUZZ_CHECK(items[i].result.title == list.entries[i].title);
  }
  const auto read = file.Read();
  FUZZ_CHECK(std::holds_alternative<WatchList>(read));
  WatchList after = std::get<WatchList>(read);
  FUZZ_CHECK(after.entries.size() == list.entries.size());
  for (std::size_t i = 0; i < after.entries.size(); ++i) {
    const WatchEntry& entry = after.entries[i];
    FUZZ_CHECK(entry.title == list.entries[i].title);
    FUZZ_CHECK(UnknownEntryFields(entry) ==
               UnknownEntryFields(list.entries[i]));
  }
  FUZZ_CHECK(UnknownTopFields(after) == UnknownTopFields(list));
  // Every answer was recorded into the first entry of its title.
  for (const WatchRunItem& item : items) {
    if (!GotAnswer(item.result.kind)) continue;
    const WatchEntry* entry = after.Find(item.result.title);
    FUZZ_CHECK(entry != nullptr && entry->lastChecked && entry->outcome);
  }
  ListEveryEntry(after);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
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
    FUZZ_CHECK(after.relations == before.relations);
    FUZZ_CHECK(UnknownEntryFields(after) == UnknownEntryFields(before));
  }
  FUZZ_CHECK(UnknownTopFields(again) == UnknownTopFields(list));
  FUZZ_CHECK(SerializeWatchList(again) == written);

  ListEveryEntry(list);
  RunOverTheFile(bytes, list);
  return 0;
}
