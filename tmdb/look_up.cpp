// Asking the TMDB API how far a series has aired.
#include "tmdb/look_up.h"

#include <algorithm>

#include "text/case_fold.h"
#include "text/china_date.h"
#include "text/url_encode.h"
#include "tmdb/session.h"

namespace tvcheck::tmdb {
namespace {

// Chinese names where TMDB has them; statuses stay in English.
constexpr std::string_view kLanguage = "language=zh-CN";

// GET /3/tv/ID into the look-up, summarized; false once it has ended.
bool ReadDetails(Session& session, const Settings& settings, long long id,
                 bool notFoundIsUnknown, LookUp& lookUp) {
  // An empty result means the request gave no details; false is returned and this function changes
  // none of lookUp's fields.
  const std::optional<SeriesDetails> details =
      session.Get("/3/tv/" + std::to_string(id) + "?" + std::string(kLanguage),
                  ReadSeriesDetails, notFoundIsUnknown);
  if (!details) return false;
  lookUp.series = details->series;
  // An empty settings.today is replaced with today's date in China, read from the system clock.
  const AiringSummary summary = SummarizeSeries(
      *details, settings.today.empty()
                    ? ChinaDate(std::chrono::system_clock::now())
                    : settings.today);
  // kind becomes kFound only after the details were read and summarized.
  lookUp.kind = LookUp::Kind::kFound;
  lookUp.state = summary.state;
  lookUp.episodeText = summary.episodeText;
  lookUp.nextEpisode = summary.nextEpisode;
  lookUp.nextAirDate = summary.nextAirDate;
  lookUp.latest = summary.latest;
  return true;
}

}  // namespace

LookUp LookUpTitle(std::string_view titleUtf8, const Settings& settings) {
  LookUp lookUp;
  Session session(settings, lookUp);
  // The trimmed title is percent-encoded byte by byte as UTF-8. "&", "=" and "%" in a title are
  // escaped, so they cannot split or end the query parameter.
  const std::string query = UrlEncodeBytes(TrimUtf8Space(titleUtf8));
  const std::optional<SearchPage> page =
      session.Get("/3/search/tv?query=" + query + "&" + std::string(kLanguage) +
                      "&include_adult=false&page=1",
                  ReadSearchPage);
  // When the search gives no page, lookUp returns without its kind or series set here.
  if (!page) return lookUp;
  const Pick pick = PickSeries(page->results, titleUtf8);
  if (pick.series == nullptr) {
    lookUp.kind = LookUp::Kind::kUnknown;
    // Names alike but for punctuation: a series and its sequel, say.
    // Guessing would pin the wrong one for good.
    for (const Series* series : pick.ambiguous) {
      lookUp.candidates.push_back(*series);
    }
    // With no ambiguous names, the first kCandidates results are offered in page order, or fewer
    // if the page has fewer; an empty page offers none.
    if (lookUp.candidates.empty()) {
      const std::size_t offered = std::min(page->results.size(), kCandidates);
      lookUp.candidates.assign(page->results.begin(),
                               page->results.begin() + offered);
    }
    return lookUp;
  }
  // The series from the search is stored before the details are read, so it stays in lookUp if
  // that request fails.
  lookUp.series = *pick.series;
  ReadDetails(session, settings, pick.series->id, false, lookUp);
  return lookUp;
}

LookUp LookUpSeries(long long seriesId, const Settings& settings) {
  LookUp lookUp;
  Session session(settings, lookUp);
  // The id is set first, so a failed read still reports which series was asked for.
  lookUp.series.id = seriesId;
  ReadDetails(session, settings, seriesId, false, lookUp);
  return lookUp;
}

LookUp AskSeries(long long seriesId, const Settings& settings) {
  LookUp lookUp;
  Session session(settings, lookUp);
  // Unlike LookUpSeries, this passes notFoundIsUnknown as true and does not preset the series id.
  ReadDetails(session, settings, seriesId, true, lookUp);
  return lookUp;
}

LookUp CheckKey(const Settings& settings) {
  LookUp lookUp;
  Session session(settings, lookUp);
  const std::optional<bool> success =
      session.Get("/3/authentication", ReadAuthentication);
  // No answer at all returns lookUp unchanged. A readable answer whose success is false becomes
  // kFailed with kUnreadable and a reason.
  if (!success) return lookUp;
  if (*success) {
    lookUp.kind = LookUp::Kind::kFound;
  } else {
    lookUp.kind = LookUp::Kind::kFailed;
    lookUp.failure = LookUp::Failure::kUnreadable;
    lookUp.reason = "GET /3/authentication: success is false";
  }
  return lookUp;
}

}  // namespace tvcheck::tmdb
