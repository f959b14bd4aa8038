/*
 * Answers raw HTTP requests the way the TMDB v3 API does, with pure functions over a list of
 * series, a pair of keys and a set of quirks, and runs that answer on a loopback server.
 * AnswerTmdbRequest parses the request, applies the quirks and the key check, then routes by path
 * to the authentication, search or series-details answer. Each answer is built as ordered JSON and
 * sent through JsonResponse or ErrorResponse. TmdbStandIn holds the series, keys and quirks under
 * one mutex that its connection threads lock for each request, and counts the 429 answers that
 * come before plain ones.
 */
#include "tests/support/tmdb_stand_in.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "tests/support/http_message.h"
#include "tests/support/kept_connection.h"

namespace tvcheck::testing {
namespace {

using Json = nlohmann::ordered_json;

// TMDB's own status codes and messages for the errors it answers.
struct TmdbError {
  int http;
  std::string_view reason;
  int code;
  std::string_view message;
};

// Looked up by HTTP status; the TMDB code and message are answered exactly as the table gives
// them.
constexpr TmdbError kErrors[] = {
    {401, "Unauthorized", 7,
     "Invalid API key: You must be granted a valid key."},
    {404, "Not Found", 34, "The resource you requested could not be found."},
    {429, "Too Many Requests", 25,
     "Your request count (41) is over the allowed limit of (40)."},
    {500, "Internal Server Error", 11,
     "Internal error: Something went wrong, contact TMDb."},
    {503, "Service Unavailable", 9,
     "Service offline: This service is temporarily offline, try again "
     "later."},
};

std::string JsonResponse(int status, std::string_view reason,
                         const std::string& body,
                         std::vector<std::string> extra = {}) {
  // The JSON content type always comes first, ahead of any headers the caller adds, such as
  // Retry-After.
  extra.insert(extra.begin(), "Content-Type: application/json;charset=utf-8");
  return KeptAlive(HttpResponse(
      body, extra,
      "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason)));
}

std::string ErrorResponse(int status, std::vector<std::string> extra = {}) {
  const auto* found =
      std::find_if(std::begin(kErrors), std::end(kErrors),
                   [status](const TmdbError& e) { return e.http == status; });
  // A status missing from kErrors still gets a TMDB-shaped body, with reason "Error", status_code
  // 11 and message "Error.".
  const TmdbError error = found != std::end(kErrors)
                              ? *found
                              : TmdbError{status, "Error", 11, "Error."};
  const Json body = {{"success", false},
                     {"status_code", error.code},
                     {"status_message", error.message}};
  return JsonResponse(status, error.reason, body.dump(), std::move(extra));
}

Json DateOrNull(const std::string& date) {
  // An empty date becomes JSON null rather than "".
  return date.empty() ? Json(nullptr) : Json(date);
}

Json EpisodeJson(const std::optional<TmdbEpisode>& episode,
                 const TmdbSeries& series) {
  // A series without that episode answers null for the field.
  if (!episode) return nullptr;
  // The id is derived from the series, season and episode: series 7, season 2, episode 3 give 7000
  // + 200 + 3 = 7203.
  return {{"id", series.id * 1000 + episode->season * 100 + episode->episode},
          {"name", episode->name.empty()
                       ? "第 " + std::to_string(episode->episode) + " 集"
                       : episode->name},
          {"overview", ""},
          {"vote_average", 0.0},
          {"vote_count", 0},
          {"air_date", episode->airDate},
          {"episode_number", episode->episode},
          {"episode_type", "standard"},
          {"production_code", ""},
          {"runtime", nullptr},
          {"season_number", episode->season},
          {"show_id", series.id},
          {"still_path", nullptr}};
}

Json SeasonJson(const TmdbSeason& season, long long seriesId) {
  std::string name = season.name;
  if (name.empty()) {
    // An unnamed season 0 gets a fixed specials name; any other unnamed season gets a name built
    // from its number.
    name = season.number == 0 ? "特别篇"
                              : "第 " + std::to_string(season.number) + " 季";
  }
  // The season id is seriesId * 100 + number: series 7, season 2 gives 702.
  return {{"air_date", DateOrNull(season.airDate)},
          {"episode_count", season.episodeCount},
          {"id", seriesId * 100 + season.number},
          {"name", name},
          {"overview", ""},
          {"poster_path", nullptr},
          {"season_number", season.number},
          {"vote_average", 0.0}};
}

std::string NameIn(const TmdbSeries& series, bool chinese) {
  // The zh-CN name is used only when Chinese was asked for and the series has one; otherwise the
  // original name is used.
  return chinese && !series.name.empty() ? series.name : series.originalName;
}

Json DetailsJson(const TmdbSeries& series, bool chinese) {
  Json seasons = Json::array();
  for (const TmdbSeason& season : series.seasons) {
    seasons.push_back(SeasonJson(season, series.id));
  }
  // in_production is true for every status except "Ended" and "Canceled".
  return {{"adult", false},
          {"backdrop_path", nullptr},
          {"created_by", Json::array()},
          {"episode_run_time", Json::array()},
          {"first_air_date", series.firstAirDate},
          {"genres", Json::array()},
          {"homepage", ""},
          {"id", series.id},
          {"in_production",
           series.status != "Ended" && series.status != "Canceled"},
          {"languages", Json::array({"zh"})},
          {"last_air_date", DateOrNull(series.lastAirDate)},
          {"last_episode_to_air", EpisodeJson(series.last, series)},
          {"name", NameIn(series, chinese)},
          {"next_episode_to_air", EpisodeJson(series.next, series)},
          {"networks", Json::array()},
          {"number_of_episodes", series.numberOfEpisodes},
          {"number_of_seasons",
           std::count_if(series.seasons.begin(), series.seasons.end(),
                         [](const TmdbSeason& s) { return s.number > 0; })},
          {"origin_country", Json::array({"CN"})},
          {"original_language", "zh"},
          {"original_name", series.originalName},
          {"overview", ""},
          {"popularity", 1.0},
          {"poster_path", nullptr},
          {"production_companies", Json::array()},
          {"production_countries", Json::array()},
          {"seasons", seasons},
          {"spoken_languages", Json::array()},
          {"status", series.status},
          {"tagline", ""},
          {"type", "Scripted"},
          {"vote_average", 0.0},
          {"vote_count", 0}};
}

Json ResultJson(const TmdbSeries& series, bool chinese) {
  return {{"adult", false},
          {"backdrop_path", nullptr},
          {"genre_ids", Json::array({18})},
          {"id", series.id},
          {"origin_country", Json::array({"CN"})},
          {"original_language", "zh"},
          {"original_name", series.originalName},
          {"overview", ""},
          {"popularity", 1.0},
          {"poster_path", nullptr},
          {"first_air_date", series.firstAirDate},
          {"name", NameIn(series, chinese)},
          {"vote_average", 0.0},
          {"vote_count", 0}};
}

bool Authorized(const StandInRequest& request, const TmdbKeys& keys) {
  // Either form passes: an Authorization header that is exactly "Bearer " followed by the token,
  // or an api_key parameter equal to the v3 key; a missing api_key fails.
  if (request.Header("Authorization") == "Bearer " + keys.token) return true;
  const std::optional<std::string> key = request.Query("api_key");
  return key && *key == keys.v3Key;
}

// A series' id from "/3/tv/ID", or 0 when the path names none.
long long SeriesIdIn(std::string_view path) {
  constexpr std::string_view kPrefix = "/3/tv/";
  if (!path.starts_with(kPrefix)) return 0;
  // Everything after the prefix must be digits, so "/3/tv/12/season/1" names no series and ends in
  // 404.
  const std::string_view digits = path.substr(kPrefix.size());
  // At most 15 digits keeps the value well inside long long, so stoll cannot throw out_of_range.
  if (digits.empty() || digits.size() > 15 ||
      !std::all_of(digits.begin(), digits.end(),
                   [](char c) { return c >= '0' && c <= '9'; })) {
    return 0;
  }
  return std::stoll(std::string(digits));
}

std::string Search(const std::vector<TmdbSeries>& all,
                   const StandInRequest& request, bool chinese) {
  const std::optional<std::string> query = request.Query("query");
  // A missing or empty query answers 422 before any series is looked at.
  if (!query || query->empty()) {
    return JsonResponse(422, "Unprocessable Entity",
                        R"({"errors":["query must be provided"]})");
  }
  Json results = Json::array();
  for (const TmdbSeries& series : all) {
    // A case-sensitive byte substring match on either name, in the order of the series list; all
    // matches come on page 1.
    if (series.name.find(*query) != std::string::npos ||
        series.originalName.find(*query) != std::string::npos) {
      results.push_back(ResultJson(series, chinese));
    }
  }
  const std::size_t count = results.size();
  // No matches give total_pages 0; otherwise there is exactly one page.
  const Json page = {{"page", 1},
                     {"results", results},
                     {"total_pages", count == 0 ? 0 : 1},
                     {"total_results", count}};
  return JsonResponse(200, "OK", page.dump());
}

}  // namespace

std::string AnswerTmdbRequest(const std::vector<TmdbSeries>& series,
                              const TmdbKeys& keys, const TmdbQuirks& quirks,
                              std::string_view rawRequest) {
  const StandInRequest request = ParseStandInRequest(rawRequest);
  // everyStatus is checked before anything else, so even a request with a wrong method or key gets
  // that status.
  if (quirks.everyStatus != 0) return ErrorResponse(quirks.everyStatus);
  // Any method other than GET answers 404, before the key is checked.
  if (request.method != "GET") return ErrorResponse(404);
  // The key is checked before routing, so an unknown path with a bad key answers 401, not 404.
  if (!Authorized(request, keys)) return ErrorResponse(401);
  // A missing language parameter compares unequal, which gives the original names.
  const bool chinese = request.Query("language") == "zh-CN";
  if (request.path == "/3/authentication") {
    return JsonResponse(
        200, "OK",
        R"({"success":true,"status_code":1,"status_message":"Success."})");
  }
  if (request.path == "/3/search/tv") {
    // A searchBody quirk replaces the answer to every search, even one with no query.
    if (quirks.searchBody) return JsonResponse(200, "OK", *quirks.searchBody);
    return Search(series, request, chinese);
  }
  const long long id = SeriesIdIn(request.path);
  // Fixed details bodies are looked up by the parsed id before the series list, so they also
  // answer for ids that no series has.
  if (const auto body = quirks.detailsBodies.find(id);
      body != quirks.detailsBodies.end()) {
    return JsonResponse(200, "OK", body->second);
  }
  const auto found =
      std::find_if(series.begin(), series.end(),
                   [id](const TmdbSeries& s) { return s.id == id; });
  // id 0 covers both unknown routes and paths that name no series; all of them answer 404.
  if (id == 0 || found == series.end()) return ErrorResponse(404);
  return JsonResponse(200, "OK", DetailsJson(*found, chinese).dump());
}

// server_ is declared last, so it is built after the mutex, series, keys and quirks it reads. With
// one thread per connection, each answer is built under mutex_, so SetSeries and SetQuirks never
// race with it.
TmdbStandIn::TmdbStandIn(std::vector<TmdbSeries> series)
    : series_(std::move(series)),
      server_("TmdbStandIn",
              [this](LoopbackServer& server, int& fd) {
                ServeKeptConnection(
                    server, fd, [this](const std::string& request, int) {
                      std::lock_guard lock(mutex_);
                      // The first busyFirst answers after SetQuirks are 429, with Retry-After only
                      // when a value is set. They come ahead of everyStatus and the key check, and
                      // busyAnswered_ counts them.
                      if (busyAnswered_ < quirks_.busyFirst) {
                        ++busyAnswered_;
                        std::vector<std::string> extra;
                        if (!quirks_.retryAfter.empty()) {
                          extra.push_back("Retry-After: " + quirks_.retryAfter);
                        }
                        return KeptAnswer{ErrorResponse(429, extra)};
                      }
                      return KeptAnswer{
                          AnswerTmdbRequest(series_, keys_, quirks_, request)};
                    });
              },
              {.threadPerConnection = true}) {}

void TmdbStandIn::SetSeries(std::vector<TmdbSeries> series) {
  std::lock_guard lock(mutex_);
  series_ = std::move(series);
}

void TmdbStandIn::SetQuirks(TmdbQuirks quirks) {
  std::lock_guard lock(mutex_);
  quirks_ = std::move(quirks);
  // Resetting the count makes busyFirst count from this call onward.
  busyAnswered_ = 0;
}

std::vector<StandInRequest> TmdbStandIn::Requests() const {
  std::vector<StandInRequest> requests;
  // The server keeps the raw requests, and each one is parsed again on every call.
  for (const std::string& raw : server_.Requests()) {
    requests.push_back(ParseStandInRequest(raw));
  }
  return requests;
}

}  // namespace tvcheck::testing
