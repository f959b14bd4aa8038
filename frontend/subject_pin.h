// Pinning a watch-list entry to the Bangumi subject or the TMDB series a
// user names, and taking the pin away: the way from "not found" or a
// namesake to the right series, for the command line and the list window
// alike. An entry holds one source's pin at a time.
#ifndef TVCHECK_FRONTEND_SUBJECT_PIN_H_
#define TVCHECK_FRONTEND_SUBJECT_PIN_H_

#include <string>
#include <string_view>

#include "bangumi/look_up.h"
#include "check/source_check.h"
#include "frontend/watch_list.h"
#include "frontend/watch_list_file.h"

namespace tvcheck {

struct PinOutcome {
  enum class Kind {
    kPinned,        // the entry (added when missing) is pinned
    kBadReference,  // the text names no subject or series
    kNoSubject,     // Bangumi has no such subject, TMDB no such series (404)
    kNotASeries,    // the subject is neither anime nor live action
    kFailed,        // the service could not be asked, or answered an error
    kWatchList,     // the watch list could not be used
    kNotListed,     // unpinning a title the list does not hold
    kTitleTaken,    // the title is another subject's entry
    kNeedsLogin,    // a TMDB series, and no key for TMDB
  };
  Kind kind = Kind::kFailed;
  // kPinned: what was done, one line each ("已加入追剧列表：X",
  // "已关联 Bangumi 条目：X → 《名》 https://bgm.tv/subject/ID", "已关联 TMDB
  // 剧集：X → 《名》 https://www.themoviedb.org/tv/ID"); else why not, in
  // Chinese.
  std::string message;
  long long subjectId = 0;  // kPinned: the subject's or series' id
};

// Asks Bangumi for the subject that reference names (a number or a page's
// address), or TMDB for the series ("tmdb:ID" or a page's address), and
// pins title to it, adding the title when the list lacks it; a pin to the
// other source goes. A merged subject is followed to the one it was merged
// into. Nothing is written unless it is pinned.
PinOutcome PinTitle(const WatchListFile& file, const std::string& title,
                    const std::string& reference, const SourcePlan& plan);

// Takes the pin away, whichever source's: kPinned with "已取消关联：X" or
// "没有关联 Bangumi 条目：X", kNotListed with "不在追剧列表中：X" (and the
// file neither created nor changed), kWatchList on a file error.
PinOutcome UnpinTitle(const WatchListFile& file, const std::string& title);

}  // namespace tvcheck

#endif  // TVCHECK_FRONTEND_SUBJECT_PIN_H_
