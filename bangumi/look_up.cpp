#include "bangumi/look_up.h"

#include <utility>
#include <vector>

#include "bangumi/bangumi_json.h"
#include "text/case_fold.h"

namespace tvcheck::bangumi {
namespace {

// The API gives at most 200 episodes a page and 100 by default; 100 keeps
// each answer small while a long series needs few requests.
constexpr int kEpisodePage = 100;
// The subject meant is among the first results; ten leave room for the
// sequels, specials and films that share its name.
constexpr int kSearchResults = 10;

// One look-up's requests: each is counted and carries the agent; what goes
// wrong is written into the look-up, after which the caller gives up.
class Session {
 public:
  Session(const Settings& settings, LookUp& lookUp)
      : settings_(settings), lookUp_(lookUp), base_(settings.base) {
    while (!base_.empty() && base_.back() == '/') base_.pop_back();
  }

  // What the answer to method path reads as, by read; nullopt once the
  // look-up has ended. notFoundIsUnknown: a 404 says the thing asked for
  // does not exist, and the look-up ends as kUnknown.
  template <typename T>
  std::optional<T> Ask(std::string_view method, const std::string& path,
                       JsonRead<T> (*read)(std::string_view),
                       std::string body = "", bool notFoundIsUnknown = false) {
    ByteRequest request;
    request.url = base_ + path;
    request.method = std::string(method);
    request.userAgent = settings_.userAgent;
    request.headerLines = {"Accept: application/json"};
    if (!body.empty()) {
      request.body = std::move(body);
      request.headerLines.push_back("Content-Type: application/json");
    }
    ++lookUp_.requests;
    ByteResponse response = FetchBytes(request);
    if (response.failure != FetchFailure::kNone) {
      Fail(response.failure, std::move(response.reason), response.httpStatus);
      return std::nullopt;
    }
    if (response.httpStatus == 404 && notFoundIsUnknown) {
      lookUp_.kind = LookUp::Kind::kUnknown;
      return std::nullopt;
    }
    if (response.httpStatus >= 400) {
      Fail(FetchFailure::kNone, ReadErrorDetail(response.body),
           response.httpStatus);
      return std::nullopt;
    }
    JsonRead<T> answer = read(response.body);
    if (!answer.value.has_value()) {
      Fail(FetchFailure::kOther,
           "unexpected answer to " + std::string(method) + " " + path + ": " +
               answer.error,
           response.httpStatus);
    }
    return std::move(answer.value);
  }

 private:
  void Fail(FetchFailure failure, std::string reason, long httpStatus) {
    lookUp_.kind = LookUp::Kind::kFailed;
    lookUp_.failure = failure;
    lookUp_.reason = std::move(reason);
    lookUp_.httpStatus = httpStatus;
  }

  const Settings& settings_;
  LookUp& lookUp_;
  std::string base_;
};

// Every main episode of the subject, page after page up to the total the
// answers give; an empty page ends it too, so that a total that lies cannot
// keep the loop going.
std::optional<std::vector<Episode>> MainEpisodes(Session& session,
                                                 long long subjectId) {
  std::vector<Episode> episodes;
  const std::string query =
      "/v0/episodes?subject_id=" + std::to_string(subjectId) +
      "&type=0&limit=" + std::to_string(kEpisodePage) + "&offset=";
  for (;;) {
    std::optional<EpisodePage> page = session.Ask(
        "GET", query + std::to_string(episodes.size()), ReadEpisodePage);
    if (!page.has_value()) return std::nullopt;
    if (page->episodes.empty()) break;
    episodes.insert(episodes.end(),
                    std::make_move_iterator(page->episodes.begin()),
                    std::make_move_iterator(page->episodes.end()));
    if (static_cast<long long>(episodes.size()) >= page->total) break;
  }
  return episodes;
}

// The look-up of a known subject finished from its episodes.
void Summarize(Session& session, const Settings& settings, LookUp& lookUp) {
  const std::optional<std::vector<Episode>> episodes =
      MainEpisodes(session, lookUp.subject.id);
  if (!episodes.has_value()) return;
  const EpisodeSummary summary = SummarizeEpisodes(
      lookUp.subject, *episodes,
      settings.today.empty() ? ChinaDate(std::chrono::system_clock::now())
                             : settings.today);
  lookUp.kind = LookUp::Kind::kFound;
  lookUp.state = summary.state;
  lookUp.episodeText = summary.episodeText;
  lookUp.nextEpisode = summary.nextEpisode;
  lookUp.nextAirDate = summary.nextAirDate;
}

}  // namespace

LookUp LookUpTitle(std::string_view titleUtf8, const Settings& settings) {
  LookUp lookUp;
  Session session(settings, lookUp);
  const std::optional<SubjectPage> results = session.Ask(
      "POST", "/v0/search/subjects?limit=" + std::to_string(kSearchResults),
      ReadSubjectPage, SearchRequestBody(TrimUtf8Space(titleUtf8)));
  if (!results.has_value()) return lookUp;
  const Subject* subject = PickSubject(results->subjects, titleUtf8);
  if (subject == nullptr) {
    lookUp.kind = LookUp::Kind::kUnknown;
    return lookUp;
  }
  lookUp.subject = *subject;
  Summarize(session, settings, lookUp);
  return lookUp;
}

LookUp LookUpSubject(long long subjectId, const Settings& settings) {
  LookUp lookUp;
  Session session(settings, lookUp);
  std::optional<Subject> subject =
      session.Ask("GET", "/v0/subjects/" + std::to_string(subjectId),
                  ReadSubject, "", /*notFoundIsUnknown=*/true);
  if (!subject.has_value()) return lookUp;
  lookUp.subject = std::move(*subject);
  Summarize(session, settings, lookUp);
  return lookUp;
}

}  // namespace tvcheck::bangumi
