// The watch list: the series a user follows and what their last check found,
// kept in one hand-editable JSON file,
//   {"version": 1, "entries": [{"title": "...", "outcome": "airing",
//     "status": "更新至：", "episode": "第12集",
//     "lastChecked": "2026-12-13T10:00:00Z", "lastChanged": "...",
//     "source": "bangumi", "subjectId": 975, "nextEpisode": "第13集",
//     "nextAirDate": "2026-12-20", "numbering": "sort",
//     "candidates": [{"id": 8, "name": "...", "name_cn": "..."}]}]}
// Keys this program does not know, at the top and in each entry, survive a
// rewrite. The file is only ever replaced whole (write a temporary, rename it
// over), under a lock file beside it, so that two processes never lose each
// other's changes and a crash never leaves half a list.
//
// What makes a file unreadable, and so never rewritten: bad JSON; a top
// level that is not an object; a "version" that is missing, not a whole
// number or other than 1; "entries" that is not an array; an entry that is
// not an object or has no string "title" (the entry is named); an "outcome"
// that is not null or one of "airing", "finished", "no_card"; a "status" or
// "episode" that is not null or a string; a "lastChecked" or "lastChanged"
// that is not null or an ISO 8601 time (one without an offset counts as
// UTC); a "source" that is not null, "search" or "bangumi"; a "subjectId"
// that is not null or a whole number above 0; a "nextEpisode" or
// "nextAirDate" that is not null or a string; a "numbering" that is not null
// or "sort"; "candidates" that is not null or an array (an item of it that
// is not an object with a whole "id" above 0 is passed over). An empty file, or
// one of only white space, is an empty list: there is nothing in it to lose.
// Fields that only a hand could leave at odds (an outcome without a
// "lastChecked", a time without an outcome) are accepted as they are: whatever
// shows an entry copes with any field missing, and the next run fills them in.
#ifndef TVCHECK_FRONTEND_WATCH_LIST_H_
#define TVCHECK_FRONTEND_WATCH_LIST_H_

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "check/check_outcome.h"
#include "check/source_check.h"
#include "check/title_result.h"

namespace tvcheck {

struct WatchEntry {
  std::string title;  // UTF-8
  // What the last check that got an answer found; nothing: never checked.
  // Never kFailed or kBlocked.
  std::optional<CheckOutcomeKind> outcome;
  std::string status;  // the label texts then, UTF-8
  std::string episode;
  std::optional<QDateTime> lastChecked;  // UTC
  std::optional<QDateTime> lastChanged;  // UTC
  // Which source gave the last answer, and what it knew of the next episode.
  std::optional<Source> source;
  std::optional<std::string> nextEpisode;  // "第13集"
  std::optional<std::string> nextAirDate;  // "YYYY-MM-DD"
  // The Bangumi subject the title was pinned to the first time Bangumi
  // answered for it; later checks ask that subject alone.
  std::optional<long long> subjectId;
  // Whether a Bangumi answer's episode numbers are Bangumi's own (sort);
  // an older answer numbered them otherwise.
  bool sortNumbering = false;
  // The subjects Bangumi offered when the last check found no series.
  std::vector<SubjectInfo> candidates;
  QJsonObject fields;  // the entry as read, unknown keys included
};

struct WatchList {
  std::vector<WatchEntry> entries;
  QJsonObject fields;  // the top level as read, unknown keys included

  // The first entry with exactly that title, or null.
  WatchEntry* Find(std::string_view title);
  // Appends a never checked entry; false, and nothing added, when the title
  // is there already.
  bool Add(std::string title);
  // Removes every entry with that title; false when there was none.
  bool Remove(std::string_view title);
};

struct WatchListError {
  QString message;  // in Chinese; names the file and the place in it
};

// The list in bytes of a watch list file named fileName (which only goes
// into error messages). Any bytes give a list or an error.
std::variant<WatchList, WatchListError> ParseWatchList(const QByteArray& bytes,
                                                       const QString& fileName);
// Indented JSON: the fields as read with the known keys overwritten.
QByteArray SerializeWatchList(const WatchList& list);

class WatchListFile {
 public:
  explicit WatchListFile(QString path = DefaultPath());

  // $XDG_DATA_HOME/tvcheck/watchlist.json; ~/.local/share/... when the
  // variable is unset, empty or not an absolute path (xdg_paths.h).
  static QString DefaultPath();
  const QString& Path() const { return path_; }

  // The list as it is now; a missing file (or folder) is an empty list. No
  // lock is needed to read: writers replace the file whole. Errors give
  // their cause in Chinese ("是一个目录", "没有权限", ...).
  std::variant<WatchList, WatchListError> Read() const;
  // Under the lock: reads the list as it is now, lets change edit it and,
  // when change returns true and the bytes differ from the file's, replaces
  // the file (creating its folder). On an error nothing is written and
  // change may not have been called. Hold no network check in change: the
  // lock is meant to be held for moments.
  std::optional<WatchListError> Update(
      const std::function<bool(WatchList&)>& change) const;

  // How long to wait for the lock before giving up (10 s unless set).
  void SetLockWait(std::chrono::milliseconds wait) { lockWait_ = wait; }

 private:
  QString path_;
  std::chrono::milliseconds lockWait_{10000};
  // The bytes and list of the last Read, whose parse Update reuses while the
  // file still holds the same bytes. One object is for one thread at a time.
  mutable std::shared_ptr<const std::pair<QByteArray, WatchList>> lastRead_;
};

// What adding (add) or removing a title says, by whether it changed the
// list: "已加入追剧列表：X", "已在追剧列表中：X", "已移出追剧列表：X" or
// "不在追剧列表中：X".
std::string EditSaid(bool add, bool changed, const std::string& title);

// The entry's last known result as the check that gave it showed it: the
// stored labels, or the not-found message for a page without a card. Meant
// for an entry with an outcome.
TitleResult LastResult(const WatchEntry& entry);

// How a listing shows an entry: its last result as LastResult gives it,
// "尚未检测" for one never checked.
std::string ListedResult(const WatchEntry& entry);
// When it was last checked, local time "yyyy-MM-dd HH:mm"; "" for an entry
// never checked or one whose time is not known (a hand-edited file).
std::string ListedCheckTime(const WatchEntry& entry);

// The next episode and its air date, "第13集 2026-12-20"; "" unless both are
// known.
std::string ListedNextEpisode(const WatchEntry& entry);

// What changed between the stored entry and a new result, as the third
// column of a watch run shows it: "首次检测" for an entry never checked,
// "已完结" when the series has just finished, "第11集 → 第12集" for another
// episode, "<status><episode> → <status><episode>" for another change (the
// not-found message standing for a page without a card), "" for none; an
// episode that another source gave says so ("第1089集 → 第1088集（来源：
// Bangumi）"). A failed check changes nothing.
std::string DescribeChange(const WatchEntry& stored, const TitleResult& result);

// Whether the result is news worth a notification against the stored entry:
// the first answer, a series newly finished, or an episode further on (a
// greater number, whichever source gave it). A lower number, an unknown
// title, a failure, or the first Bangumi answer numbered as Bangumi numbers
// episodes after one numbered otherwise is not.
bool IsNews(const WatchEntry& stored, const TitleResult& result);

// Records a result into the entry of its title, if that is still listed:
// lastChecked becomes now (to the second) and, when DescribeChange sees a
// change, lastChanged too, and the outcome and labels become the result's.
// The first Bangumi answer pins the entry to its subject; when the check
// asked the pinned subject askedPin and Bangumi answered with another (a
// merged subject's redirect), the pin moves to it. A failed check records
// nothing. Returns the change text, "" for none.
std::string RecordResult(WatchList& list, const TitleResult& result,
                         const QDateTime& now,
                         std::optional<long long> askedPin = std::nullopt);

}  // namespace tvcheck

#endif  // TVCHECK_FRONTEND_WATCH_LIST_H_
