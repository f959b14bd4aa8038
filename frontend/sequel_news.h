// What is said and done of a sequel once one is known: the line that shows
// it, the news that tells of it once, and following it as an entry of its
// own, for the command line and the list window alike.
#ifndef TVCHECK_FRONTEND_SEQUEL_NEWS_H_
#define TVCHECK_FRONTEND_SEQUEL_NEWS_H_

#include <optional>
#include <string>

#include "check/source_check.h"
#include "frontend/subject_pin.h"
#include "frontend/watch_list.h"
#include "frontend/watch_list_file.h"

namespace tvcheck {

// The name a sequel is listed by: its name_cn, else its name.
std::string SequelName(const SubjectInfo& sequel);

// "续集：《name_cn》 https://bgm.tv/subject/ID", the name made inert
// (text/inert_text.h); "" when the entry knows no sequel.
std::string SequelText(const WatchEntry& entry);

// The news of a sequel: "《X》有续集：《Y》", X the entry's title and Y the
// sequel's name, both made inert.
std::string SequelNews(const std::string& title, const SubjectInfo& sequel);
// A notification's body for it: the news, and the sequel's page on a line of
// its own.
std::string SequelNewsBody(const std::string& title, const SubjectInfo& sequel);

// Records that a notification told of the sequel sequelId of the entry
// titled title, if the entry still knows that sequel; a file error
// otherwise said.
std::optional<WatchListError> MarkSequelTold(const WatchListFile& file,
                                             const std::string& title,
                                             long long sequelId);

// Adds the sequel of the entry titled title as an entry of its own, titled
// by SequelName and pinned to it (PinTitle, asking Bangumi as plan says);
// an entry of that title not pinned yet is pinned. kNotListed with "没有已知
// 的续集：X" when the entry is gone or knows none; kTitleTaken when another
// entry holds that title pinned to another subject or to a TMDB series,
// which is left as it is.
PinOutcome FollowSequel(const WatchListFile& file, const std::string& title,
                        const SourcePlan& plan);

}  // namespace tvcheck

#endif  // TVCHECK_FRONTEND_SEQUEL_NEWS_H_
