// The check over its sources: the web search's results-page card first,
// then the Bangumi database when the card is missing, then TMDB. The first
// source that answers fills the labels; when none does, the view shows the
// first source's message, exactly as a check of that source alone would.
#ifndef TVCHECK_CHECK_SOURCE_CHECK_H_
#define TVCHECK_CHECK_SOURCE_CHECK_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bangumi/look_up.h"
#include "check/check_outcome.h"
#include "check/check_view.h"
#include "tmdb/look_up.h"

namespace tvcheck {

// "search", "bangumi" or "tmdb".
std::string_view SourceName(Source source);
// Source names joined by "," in any order, each at most once (white space
// around each name allowed); nothing for anything else.
std::optional<std::vector<Source>> ParseSources(std::string_view text);

// The line that offers a source's candidates: "Bangumi 中相近的条目：《名》
// https://bgm.tv/subject/ID、…", "TMDB 中相近的条目：《名》（2023）
// https://www.themoviedb.org/tv/ID、…" (the year when it is known).
std::string CandidatesLine(Source source,
                           const std::vector<SubjectInfo>& candidates);

struct SourcePlan {
  std::vector<Source> sources{Source::kSearch, Source::kBangumi};
  std::string searchPrefix;  // as CheckCommand takes it
  bangumi::Settings bangumi;
  // TMDB's key is the user's: without one (an empty value) TMDB cannot be
  // asked, and a check that must ask it says so.
  tmdb::Settings tmdb{};
  // Whether the settings name TMDB among the sources, with a key or not: a
  // title pinned to a TMDB series is then asked there (and says to log in
  // when there is no key).
  bool tmdbWanted = false;
};

// What a check that must ask TMDB says without a key.
inline constexpr std::string_view kTmdbLoginNeeded =
    "未登录 TMDB：先运行 tvcheck login tmdb";

// What one title's check is told beyond its title.
struct SourceCheckOptions {
  // The search service asked for a verification earlier in this run: it is
  // not asked again, and counts as having left the title unasked.
  bool searchBlocked = false;
  // The Bangumi subject this title was pinned to; asked directly, without a
  // search, so that a namesake can never take its place.
  std::optional<long long> pinnedSubject;
  // The TMDB series this title was pinned to: TMDB alone is asked, for it
  // alone, since another source numbers the episodes otherwise.
  std::optional<long long> pinnedSeries{};
};

// The check of the title the view holds over the plan's sources, in order.
// The outcome names the source that answered, with what it knows beyond
// the labels; requests counts the HTTP requests made.
CheckOutcome CheckSources(CheckView& view, const SourcePlan& plan,
                          const SourceCheckOptions& options = {});

// What a failed Bangumi look-up says to the user ("检测失败：Bangumi 返回错误
// （HTTP 503）。", or a first line and its cause on a second), and the cause
// in a few words for a line under another source's message.
struct FailureWords {
  std::string message;
  std::string cause;
};
FailureWords BangumiFailure(const bangumi::LookUp& found,
                            std::string_view base);
// The same message on one line, for a command's single line of error.
std::string BangumiFailureLine(const bangumi::LookUp& found,
                               std::string_view base);

// The labels' description of where an answer came from:
// "来源：网页搜索", "来源：Bangumi《name_cn》 https://bgm.tv/subject/ID" or
// "来源：TMDB《name》 https://www.themoviedb.org/tv/ID" and, when the next
// episode's date is known, a second line "下一集：第N集 YYYY-MM-DD".
std::string SourceDescription(const AnswerDetails& details);
inline std::string SourceDescription(const CheckOutcome& outcome) {
  return SourceDescription(outcome.details);
}

}  // namespace tvcheck

#endif  // TVCHECK_CHECK_SOURCE_CHECK_H_
