// TMDB as a source of the check: asked for a title, or for the series a
// title was pinned to, with the user's key; its answer, its candidates and
// its failures as the check shows them.
#ifndef TVCHECK_CHECK_TMDB_SOURCE_H_
#define TVCHECK_CHECK_TMDB_SOURCE_H_

#include <string>
#include <string_view>

#include "check/check_outcome.h"
#include "check/check_view.h"
#include "check/source_check.h"
#include "tmdb/look_up.h"

namespace tvcheck {

// A series as the outcome keeps it, its names made inert.
SubjectInfo SeriesInfo(const tmdb::Series& series);

// Asks TMDB (for options.pinnedSeries when set, else for the title); on an
// answer fills the view's labels and the outcome's details. Gives TMDB's
// record either way; without a key, a failure that says to log in.
SourceRecord AskTmdb(CheckView& view, const std::string& title,
                     const SourcePlan& plan, const SourceCheckOptions& options,
                     CheckOutcome& outcome);

// What a failed TMDB look-up says ("检测失败：TMDB 返回错误（HTTP 503）。"),
// and the cause for a line under another source's message; a refused key
// (401) says to log in again.
FailureWords TmdbFailure(const tmdb::LookUp& found, std::string_view base);

}  // namespace tvcheck

#endif  // TVCHECK_CHECK_TMDB_SOURCE_H_
