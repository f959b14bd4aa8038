// What the watch list says of an entry, for the command line's listing and the
// list window alike.
#include "frontend/watch_entry_text.h"

#include "check/check_command.h"
#include "text/inert_text.h"

namespace tvcheck {

std::string EditSaid(bool add, bool changed, const std::string& title) {
  // The prefix is a C string, so joining it to the std::string from InertText gives a std::string
  // without converting the prefix first.
  const char* said = add ? (changed ? "已加入追剧列表：" : "已在追剧列表中：")
                         : (changed ? "已移出追剧列表：" : "不在追剧列表中：");
  return said + InertText(title);
}

TitleResult StoredResult(const WatchEntry& entry) {
  TitleResult result;
  result.title = entry.title;
  // A missing outcome becomes kNoCard here and would show the not-found message, so a caller must
  // check outcome first, as ShownText(entry) does.
  result.kind = entry.outcome.value_or(CheckOutcomeKind::kNoCard);
  result.status = entry.status;
  result.episode = entry.episode;
  if (result.kind == CheckOutcomeKind::kNoCard) {
    result.message = std::string(kNotFoundMessage);
  }
  result.details.source = entry.source;
  result.details.nextEpisode = entry.nextEpisode;
  result.details.nextAirDate = entry.nextAirDate;
  return result;
}

std::string ShownText(const WatchEntry& entry) {
  // Checked here before StoredResult, which would otherwise show a never checked entry as not
  // found.
  if (!entry.outcome) return "尚未检测";
  return ShownText(StoredResult(entry));
}

std::string ListedCheckTime(const WatchEntry& entry) {
  // Both are required, so a time left on an unchecked entry by hand lists nothing.
  if (!entry.outcome || !entry.lastChecked) return "";
  return entry.lastChecked->toLocalTime()
      .toString(QStringLiteral("yyyy-MM-dd HH:mm"))
      .toStdString();
}

std::string ListedNextEpisode(const WatchEntry& entry) {
  if (!entry.nextEpisode || !entry.nextAirDate) return "";
  // "第13集" and "2026-12-20" give "第13集 2026-12-20".
  return *entry.nextEpisode + " " + *entry.nextAirDate;
}

}  // namespace tvcheck
