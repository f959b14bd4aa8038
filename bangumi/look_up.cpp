// Asking the Bangumi API (https://api.bgm.tv) how far a title has aired.
#include "bangumi/look_up.h"

#include <algorithm>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "bangumi/bangumi_json.h"
#include "bangumi/main_episodes.h"
#include "bangumi/session.h"
#include "text/case_fold.h"

namespace tvcheck::bangumi {
namespace {

// The subject meant is among the first results; ten leave room for the
// sequels, specials and films that share its name.
constexpr int kSearchResults = 10;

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
  lookUp.latest = summary.latest;
}

// GET /v0/subjects/ID into the look-up; false once the look-up has ended.
bool ReadOneSubject(Session& session, long long subjectId, LookUp& lookUp) {
  std::optional<Subject> subject =
      session.Ask("GET", "/v0/subjects/" + std::to_string(subjectId),
                  ReadSubject, "", /*notFoundIsUnknown=*/true);
  if (!subject.has_value()) return false;
  lookUp.subject = std::move(*subject);
  return true;
}

}  // namespace

LookUp LookUpTitle(std::string_view titleUtf8, const Settings& settings) {
  LookUp lookUp;
  Session session(settings, lookUp);
  const std::optional<SubjectPage> results = session.Ask(
      "POST", "/v0/search/subjects?limit=" + std::to_string(kSearchResults),
      ReadSubjectPage, SearchRequestBody(TrimUtf8Space(titleUtf8)));
  if (!results.has_value()) return lookUp;
  const Pick pick = PickSubject(results->subjects, titleUtf8);
  if (pick.subject == nullptr) {
    lookUp.kind = LookUp::Kind::kUnknown;
    if (!pick.ambiguous.empty()) {
      // Names alike but for punctuation: a series and its sequel, say.
      // Guessing would pin the wrong season for good.
      for (const Subject* subject : pick.ambiguous) {
        lookUp.candidates.push_back(*subject);
      }
      return lookUp;
    }
    const std::size_t offered = std::min(results->subjects.size(), kCandidates);
    lookUp.candidates.assign(results->subjects.begin(),
                             results->subjects.begin() + offered);
    return lookUp;
  }
  lookUp.subject = *pick.subject;
  Summarize(session, settings, lookUp);
  return lookUp;
}

LookUp LookUpSubject(long long subjectId, const Settings& settings) {
  LookUp lookUp;
  Session session(settings, lookUp);
  if (!ReadOneSubject(session, subjectId, lookUp)) return lookUp;
  Summarize(session, settings, lookUp);
  return lookUp;
}

LookUp AskSubject(long long subjectId, const Settings& settings) {
  LookUp lookUp;
  Session session(settings, lookUp);
  if (ReadOneSubject(session, subjectId, lookUp)) {
    lookUp.kind = LookUp::Kind::kFound;
  }
  return lookUp;
}

}  // namespace tvcheck::bangumi
