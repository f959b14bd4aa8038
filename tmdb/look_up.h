// Asking the TMDB API (https://api.themoviedb.org) how far a series has
// aired: search for the title and take the series it names, or take a
// pinned series, then read its details. Every request carries the user's
// key. HTTP through web/.
#ifndef TVCHECK_TMDB_LOOK_UP_H_
#define TVCHECK_TMDB_LOOK_UP_H_

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tmdb/airing.h"
#include "tmdb/api_key.h"
#include "tmdb/series.h"
#include "web/fetch_failure.h"

namespace tvcheck::tmdb {

struct Settings {
  // No trailing slash needed.
  std::string base = "https://api.themoviedb.org";
  // Sent on every request, e.g. "tvcheck/1.0".
  std::string userAgent;
  // YYYY-MM-DD, the date in China that counts as today; "" means the date
  // now (ChinaDate).
  std::string today;
  // The user's key, sent on every request.
  ApiKey key{};
  // How a wait that the server asks for (Retry-After) is waited.
  std::function<void(std::chrono::seconds)> sleep =
      [](std::chrono::seconds wait) { std::this_thread::sleep_for(wait); };
};

struct LookUp {
  enum class Kind { kFound, kUnknown, kFailed };
  // How a kFailed look-up went wrong.
  enum class Failure {
    kNone,
    kNoAnswer,    // no whole answer: fetchFailure says why
    kHttpError,   // an answer with status >= 400 (401: the key is refused)
    kUnreadable,  // an answer that is not the JSON the API describes
  };
  Kind kind = Kind::kUnknown;
  Failure failure = Failure::kNone;
  FetchFailure fetchFailure = FetchFailure::kNone;
  // libcurl's words (kNoAnswer), the error body's status message
  // (kHttpError), or what is wrong with the JSON (kUnreadable); never the
  // key.
  std::string reason;
  long httpStatus = 0;
  // kFound, and kFailed once the series is known.
  Series series;
  // kUnknown after a search: results offered for the user to choose from.
  std::vector<Series> candidates;
  // kFound:
  AiringState state = AiringState::kNotStarted;
  std::string episodeText;  // "第12集", "第2季第5集", "全12集" or "未开播"
  std::optional<std::string> nextEpisode;
  std::optional<std::string> nextAirDate;
  std::optional<double> latest;
  int requests = 0;  // HTTP requests this look-up made
};

// How many results a title's look-up offers when none is the series.
inline constexpr std::size_t kCandidates = 3;

// GET /3/search/tv for the title (white space at its ends dropped), in
// Chinese, without adult titles, then GET /3/tv/ID for the result that is
// the series (PickSeries). No such result: kUnknown, with candidates (the
// results only the looser comparison matched, when several did; else the
// first kCandidates). A 429 or 503 answered with a Retry-After at most 30
// seconds away is asked again once, after that wait.
LookUp LookUpTitle(std::string_view titleUtf8, const Settings& settings);

// A pinned series: GET /3/tv/ID alone. Its 404 is a failure: the series
// was there when it was pinned.
LookUp LookUpSeries(long long seriesId, const Settings& settings);

// GET /3/tv/ID for a series a user names: kFound with its details read,
// kUnknown when TMDB has no such series (404).
LookUp AskSeries(long long seriesId, const Settings& settings);

// Whether TMDB takes the key: GET /3/authentication. kFound when it says
// success, kFailed otherwise (a refused key is kHttpError with 401).
LookUp CheckKey(const Settings& settings);

}  // namespace tvcheck::tmdb

#endif  // TVCHECK_TMDB_LOOK_UP_H_
