// What the watch list says of an entry, for the command line's listing and
// the list window alike: its stored result, what it shows, when it was
// checked, its next episode, and what an edit of the list did.
#ifndef TVCHECK_FRONTEND_WATCH_ENTRY_TEXT_H_
#define TVCHECK_FRONTEND_WATCH_ENTRY_TEXT_H_

#include <string>

#include "check/title_result.h"
#include "frontend/watch_list.h"

namespace tvcheck {

// What adding (add) or removing a title says, by whether it changed the
// list: "已加入追剧列表：X", "已在追剧列表中：X", "已移出追剧列表：X" or
// "不在追剧列表中：X", the title made inert (text/inert_text.h).
std::string EditSaid(bool add, bool changed, const std::string& title);

// The entry's last known result as the check that gave it showed it: the
// stored labels, or the not-found message for a page without a card. Meant
// for an entry with an outcome.
TitleResult StoredResult(const WatchEntry& entry);

// What an entry shows: its stored result as ShownText shows a result,
// "尚未检测" for one never checked.
std::string ShownText(const WatchEntry& entry);
// When it was last checked, local time "yyyy-MM-dd HH:mm"; "" for an entry
// never checked or one whose time is not known (a hand-edited file).
std::string ListedCheckTime(const WatchEntry& entry);

// The next episode and its air date, "第13集 2026-12-20"; "" unless both are
// known.
std::string ListedNextEpisode(const WatchEntry& entry);

}  // namespace tvcheck

#endif  // TVCHECK_FRONTEND_WATCH_ENTRY_TEXT_H_
