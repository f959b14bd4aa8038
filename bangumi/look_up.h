// Asking the Bangumi API (https://api.bgm.tv) how far a title has aired:
// search for it and pick the subject, or take a pinned subject, then read
// its main episodes page by page. HTTP through web/.
#ifndef TVCHECK_BANGUMI_LOOK_UP_H_
#define TVCHECK_BANGUMI_LOOK_UP_H_

#include <optional>
#include <string>
#include <string_view>

#include "bangumi/episode_summary.h"
#include "bangumi/subject.h"
#include "web/fetch_bytes.h"

namespace tvcheck::bangumi {

struct Settings {
  // No trailing slash; tests give http://127.0.0.1:PORT.
  std::string base = "https://api.bgm.tv";
  // Sent on every request, e.g. "tvcheck/1.0": the API asks each program to
  // name itself, and may refuse libraries' default agents.
  std::string userAgent;
  // YYYY-MM-DD, the date in China Standard Time that counts as today; ""
  // means the date now (ChinaDate).
  std::string today;
};

struct LookUp {
  enum class Kind { kFound, kUnknown, kFailed };
  Kind kind = Kind::kUnknown;
  // kFailed: how it went wrong, in web/'s terms. failure == kNone with
  // httpStatus >= 400 is an HTTP error answer (e.g. 429), reason then holds
  // its error body's title and description when it has them. failure ==
  // kOther with a reason also covers an answer that is not the JSON the API
  // describes.
  FetchFailure failure = FetchFailure::kNone;
  std::string reason;
  long httpStatus = 0;
  // kFound, and kFailed once the subject is known.
  Subject subject;
  // kFound:
  AiringState state = AiringState::kNotStarted;
  std::string episodeText;  // "第12集", "全12集" or "未开播"
  std::optional<std::string> nextEpisode;  // "第13集"
  std::optional<std::string> nextAirDate;  // "YYYY-MM-DD"
  int requests = 0;                        // HTTP requests this look-up made
};

// POST /v0/search/subjects for the title (white space at its ends dropped)
// among anime and live action, pick the subject (PickSubject), then its
// episodes. No results: kUnknown.
LookUp LookUpTitle(std::string_view titleUtf8, const Settings& settings);

// A pinned subject: GET /v0/subjects/ID, then its episodes, no search. An
// unknown subject (404): kUnknown.
LookUp LookUpSubject(long long subjectId, const Settings& settings);

}  // namespace tvcheck::bangumi

#endif  // TVCHECK_BANGUMI_LOOK_UP_H_
