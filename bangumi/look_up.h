// Asking the Bangumi API (https://api.bgm.tv) how far a title has aired:
// search for it and pick the subject, or take a pinned subject, then read
// its main episodes page by page. HTTP through web/.
#ifndef TVCHECK_BANGUMI_LOOK_UP_H_
#define TVCHECK_BANGUMI_LOOK_UP_H_

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bangumi/episode_summary.h"
#include "bangumi/subject.h"
#include "web/fetch_bytes.h"

namespace tvcheck::bangumi {

struct Settings {
  // No trailing slash.
  std::string base = "https://api.bgm.tv";
  // Sent on every request, e.g. "tvcheck/1.0": the API asks each program to
  // name itself, and may refuse libraries' default agents.
  std::string userAgent;
  // YYYY-MM-DD, the date in China Standard Time that counts as today; ""
  // means the date now (ChinaDate).
  std::string today;
  // A personal access token, sent as "Authorization: Bearer …" when not
  // empty.
  std::string token{};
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
    kHttpError,   // an answer with status >= 400
    kUnreadable,  // an answer that is not the JSON the API describes
  };
  Kind kind = Kind::kUnknown;
  Failure failure = Failure::kNone;
  FetchFailure fetchFailure = FetchFailure::kNone;
  // libcurl's words (kNoAnswer), the error body's title and description
  // when it has them (kHttpError), or what is wrong with the JSON
  // (kUnreadable).
  std::string reason;
  long httpStatus = 0;
  // kFound, and kFailed once the subject is known.
  Subject subject;
  // kUnknown after a search: the first results, in the server's order, for
  // the user to choose from.
  std::vector<Subject> candidates;
  // kFound:
  AiringState state = AiringState::kNotStarted;
  std::string episodeText;  // "第12集", "全12集" or "未开播"
  std::optional<std::string> nextEpisode;  // "第13集"
  std::optional<std::string> nextAirDate;  // "YYYY-MM-DD"
  std::optional<double> latest;            // EpisodeSummary's
  int requests = 0;                        // HTTP requests this look-up made
};

// How many results a title's look-up offers when none is the series.
inline constexpr std::size_t kCandidates = 3;

// POST /v0/search/subjects for the title (white space at its ends dropped)
// among anime and live action, pick the subject (PickSubject), then its
// episodes. No result that is the series: kUnknown, with candidates (the
// results only the looser comparison matched, when several did; else the
// first kCandidates).
LookUp LookUpTitle(std::string_view titleUtf8, const Settings& settings);

// A 429 or 503 answered with a Retry-After at most 30 seconds away is asked
// again once, after that wait; any other error answer ends the look-up.

// A pinned subject: GET /v0/subjects/ID, then its episodes, no search. A
// merged subject's redirect is followed, so the subject found may have
// another id. An unknown subject (404): kUnknown.
LookUp LookUpSubject(long long subjectId, const Settings& settings);

// GET /v0/subjects/ID alone: kFound with the subject (no episodes read), or
// kUnknown for a subject Bangumi does not have (404).
LookUp AskSubject(long long subjectId, const Settings& settings);

// Episode pages asked for at most, so that a server that ignores offset
// cannot keep a look-up going.
inline constexpr int kMaxEpisodePages = 100;

}  // namespace tvcheck::bangumi

#endif  // TVCHECK_BANGUMI_LOOK_UP_H_
