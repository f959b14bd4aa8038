// Asking the Bangumi API (https://api.bgm.tv) how far a title has aired.
#include "bangumi/look_up.h"

#include <algorithm>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "bangumi/bangumi_json.h"
#include "bangumi/session.h"
#include "text/case_fold.h"

namespace tvcheck::bangumi {
namespace {

// The API gives at most 200 episodes a page and 100 by default; 100 keeps
// each answer small while a long series needs few requests.
constexpr int kEpisodePage = 100;
// The subject meant is among the first results; ten leave room for the
// sequels, specials and films that share its name.
constexpr int kSearchResults = 10;
// Identifies an episode across pages: its id, or what it says when the
// answer gives none.
std::tuple<long long, int, double, std::string> EpisodeKey(
    const Episode& episode) {
  return {episode.id, episode.type, episode.sort,
          episode.id != 0 ? std::string() : episode.airdate};
}

// Every main episode of the subject, page after page up to the total the
// answers give. An empty first answer is a subject without episodes. A page
// that brings nothing new before the total is reached, or more pages than
// any subject needs, means the server does not page as described: the
// answer is unreadable rather than endless.
std::optional<std::vector<Episode>> MainEpisodes(Session& session,
                                                 long long subjectId) {
  std::vector<Episode> episodes;
  std::set<std::tuple<long long, int, double, std::string>> seen;
  const std::string query =
      "/v0/episodes?subject_id=" + std::to_string(subjectId) +
      "&type=0&limit=" + std::to_string(kEpisodePage) + "&offset=";
  for (int pages = 0;; ++pages) {
    const std::string path = query + std::to_string(episodes.size());
    if (pages == kMaxEpisodePages) {
      session.Unreadable("GET " + path + ": more than " +
                             std::to_string(kMaxEpisodePages) + " pages",
                         0);
      return std::nullopt;
    }
    std::optional<EpisodePage> page = session.Ask("GET", path, ReadEpisodePage);
    if (!page.has_value()) return std::nullopt;
    if (page->episodes.empty() && episodes.empty() && page->total == 0) break;
    bool anyNew = false;
    for (Episode& episode : page->episodes) {
      if (!seen.insert(EpisodeKey(episode)).second) continue;
      anyNew = true;
      episodes.push_back(std::move(episode));
    }
    if (!anyNew) {
      session.Unreadable("GET " + path +
                             ": no new episode before the total of " +
                             std::to_string(page->total),
                         200);
      return std::nullopt;
    }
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
