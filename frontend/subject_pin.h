// Pinning a watch-list entry to the Bangumi subject a user names, and
// taking the pin away: the way from "not found" or a namesake to the right
// series, for the command line and the list window alike.
#ifndef TVCHECK_FRONTEND_SUBJECT_PIN_H_
#define TVCHECK_FRONTEND_SUBJECT_PIN_H_

#include <string>
#include <string_view>

#include "bangumi/look_up.h"
#include "frontend/watch_list.h"
#include "frontend/watch_list_file.h"

namespace tvcheck {

struct PinOutcome {
  enum class Kind {
    kPinned,        // the entry (added when missing) is pinned
    kBadReference,  // the text is neither a subject's number nor its address
    kNoSubject,     // Bangumi has no such subject (404)
    kNotASeries,    // the subject is neither anime nor live action
    kFailed,        // Bangumi could not be asked, or answered an error
    kWatchList,     // the watch list could not be used
    kNotListed,     // unpinning a title the list does not hold
  };
  Kind kind = Kind::kFailed;
  // kPinned: what was done, one line each ("已加入追剧列表：X",
  // "已关联 Bangumi 条目：X → 《名》 https://bgm.tv/subject/ID"); else why
  // not, in Chinese.
  std::string message;
  long long subjectId = 0;  // kPinned: the subject's id (after a merge)
};

// Asks Bangumi for the subject that reference names (a number or a page's
// address) and pins title to it, adding the title when the list lacks it.
// A merged subject is followed to the one it was merged into. Nothing is
// written unless it is pinned.
PinOutcome PinTitle(const WatchListFile& file, const std::string& title,
                    const std::string& reference,
                    const bangumi::Settings& settings);

// Takes the pin away: kPinned with "已取消关联：X" or "没有关联 Bangumi
// 条目：X", kNotListed with "不在追剧列表中：X" (and the file neither
// created nor changed), kWatchList on a file error.
PinOutcome UnpinTitle(const WatchListFile& file, const std::string& title);

}  // namespace tvcheck

#endif  // TVCHECK_FRONTEND_SUBJECT_PIN_H_
