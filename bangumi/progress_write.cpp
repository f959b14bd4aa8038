// Telling Bangumi where the logged-in user is in a series.
#include "bangumi/progress_write.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "bangumi/bangumi_json.h"
#include "bangumi/episode_summary.h"
#include "bangumi/main_episodes.h"
#include "bangumi/session.h"
#include "text/url_encode.h"

namespace tvcheck::bangumi {
namespace {

// The collection type 在看 and the episode collection type 看过.
constexpr int kWatchingType = 3;
constexpr int kWatchedEpisode = 2;

// An answer whose body says nothing tvcheck needs (204, or a collection
// read only for its existence).
JsonRead<bool> ReadAnything(std::string_view) { return {true, ""}; }

// Whether the user has the subject in their collection; nothing once the
// session has failed.
std::optional<bool> Collected(Session& session, const std::string& username,
                              long long subjectId, LookUp& asked) {
  const std::optional<bool> found =
      session.Ask("GET",
                  "/v0/users/" + UrlEncodeBytes(username) + "/collections/" +
                      std::to_string(subjectId),
                  ReadAnything, "", /*notFoundIsUnknown=*/true);
  if (found) return true;
  if (asked.kind == LookUp::Kind::kUnknown) return false;
  return std::nullopt;
}

}  // namespace

ProgressWrite WriteProgress(long long subjectId, long long seen,
                            const Settings& settings) {
  ProgressWrite write;
  LookUp& asked = write.asked;
  Session session(settings, asked);
  const std::optional<User> user = session.Ask("GET", "/v0/me", ReadUser);
  if (!user) return write;
  const std::optional<bool> collected =
      Collected(session, user->username, subjectId, asked);
  if (!collected) return write;
  asked.kind = LookUp::Kind::kUnknown;
  const std::string collection =
      "/v0/users/-/collections/" + std::to_string(subjectId);
  if (!*collected) {
    if (!session.Ask("POST", collection, ReadAnything,
                     nlohmann::json{{"type", kWatchingType}}.dump())) {
      return write;
    }
    write.collected = true;
  }
  const std::optional<std::vector<Episode>> episodes =
      MainEpisodes(session, subjectId);
  if (!episodes) return write;
  const std::string today = settings.today.empty()
                                ? ChinaDate(std::chrono::system_clock::now())
                                : settings.today;
  for (const Episode& episode : *episodes) {
    if (episode.type == kMainEpisode && episode.id != 0 &&
        episode.sort <= static_cast<double>(seen) && IsDate(episode.airdate) &&
        episode.airdate <= today) {
      write.episodes.push_back(episode.id);
    }
  }
  if (!write.episodes.empty() &&
      !session.Ask("PATCH", collection + "/episodes", ReadAnything,
                   nlohmann::json{{"episode_id", write.episodes},
                                  {"type", kWatchedEpisode}}
                       .dump())) {
    return write;
  }
  asked.kind = LookUp::Kind::kFound;
  return write;
}

}  // namespace tvcheck::bangumi
