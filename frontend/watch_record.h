// What a check's result does to the watch list: what changed, whether it is
// news worth a notification, and the entry updated.
#ifndef TVCHECK_FRONTEND_WATCH_RECORD_H_
#define TVCHECK_FRONTEND_WATCH_RECORD_H_

#include <QDateTime>
#include <optional>
#include <string>

#include "check/title_result.h"
#include "frontend/watch_list.h"

namespace tvcheck {

// What changed between the stored entry and a new result, as the third
// column of a watch run shows it: "首次检测" for an entry never checked,
// "已完结" when the series has just finished, "第11集 → 第12集" for another
// episode, "<status><episode> → <status><episode>" for another change (the
// not-found message standing for a page without a card), "" for none; an
// episode that another source gave says so ("第1089集 → 第1088集（来源：
// Bangumi）"). A failed check changes nothing.
std::string DescribeChange(const WatchEntry& stored, const TitleResult& result);

// The number of the latest episode out that the result gives: its source's,
// or for a result without one the first number of its episode label;
// nothing unless it is an answer.
std::optional<double> LatestEpisodeOf(const TitleResult& result);

// Whether the result is news worth a notification against the stored entry:
// the first answer; 已完结 when finished never was news for the entry; an
// episode beyond the greatest that was news (whichever source gave it); a
// label without a number that changed. A lower or equal number, an unknown
// title, a failure, or the first Bangumi answer numbered as Bangumi numbers
// episodes after one numbered otherwise is not.
bool IsNews(const WatchEntry& stored, const TitleResult& result);

// Whether the entry is still pinned as it was when its check began (asked:
// the Bangumi subject the check asked, askedSeries: the TMDB series, each
// nothing when it was not pinned there): a result of a pin the user has
// changed since is not theirs to record.
bool PinUnchanged(const WatchEntry& entry, std::optional<long long> asked,
                  std::optional<long long> askedSeries = std::nullopt);

// Records a result into the entry of its title, if that is still listed:
// lastChecked becomes now (to the second) and, when DescribeChange sees a
// change, lastChanged too, and the outcome and labels become the result's;
// the latest episode's number is the result's, and what was news grows.
// The first Bangumi answer pins the entry to its subject, the first TMDB
// answer to its series, when it has no pin; when the check asked the pinned
// subject askedPin and Bangumi answered with another (a merged subject's
// redirect), the pin moves to it. A failed check records
// nothing. Returns the change text, "" for none.
std::string RecordResult(WatchList& list, const TitleResult& result,
                         const QDateTime& now,
                         std::optional<long long> askedPin = std::nullopt);

}  // namespace tvcheck

#endif  // TVCHECK_FRONTEND_WATCH_RECORD_H_
