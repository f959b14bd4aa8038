// A stand-in for the TMDB API (v3) on a loopback port, written from TMDB's
// reference: GET /3/search/tv, GET /3/tv/{series_id} and GET
// /3/authentication, each taking the key either way the API does (a
// Bearer token, or a v3 key as the api_key parameter) and refusing any
// other with the 401 body the live service sends. Answers have the shapes
// the live service gives, nulls included (runtime, still_path, a season's
// air_date, last_air_date), names in Chinese when language=zh-CN is asked.
// Every request is recorded; connections are kept, as the real server keeps
// them.
#ifndef TVCHECK_TESTS_SUPPORT_TMDB_STAND_IN_H_
#define TVCHECK_TESTS_SUPPORT_TMDB_STAND_IN_H_

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/bangumi_stand_in.h"
#include "tests/support/loopback_server.h"

namespace tvcheck::testing {

// An episode as the details name it (last_episode_to_air,
// next_episode_to_air). Every member has an initializer.
struct TmdbEpisode {
  int season = 1;
  int episode = 1;
  std::string airDate{};  // "" is answered as "", as TMDB sometimes does
  std::string name{};
};

struct TmdbSeason {
  int number = 1;
  int episodeCount = 0;
  std::string name{};     // "" answers "第 N 季" (or 特别篇 for season 0)
  std::string airDate{};  // "" answers null
};

// A series; every member has an initializer.
struct TmdbSeries {
  long long id = 0;
  std::string name{};          // the zh-CN name
  std::string originalName{};  // the name in any other language
  std::string firstAirDate{};  // "" answers ""
  std::string lastAirDate{};   // "" answers null
  std::string status = "Returning Series";
  int numberOfEpisodes = 0;
  std::optional<TmdbEpisode> last{};
  std::optional<TmdbEpisode> next{};
  std::vector<TmdbSeason> seasons{};
};

// The keys the stand-in takes.
struct TmdbKeys {
  std::string token = "eyJhbGciOiJIUzI1NiJ9.stand-in-read-access-token";
  std::string v3Key = "0123456789abcdef0123456789abcdef";
};

// How the stand-in departs from answering plainly, for tests of a client.
struct TmdbQuirks {
  // Not 0: every request is answered with this status and TMDB's error
  // body for it.
  int everyStatus = 0;
  // The first busyFirst requests from now on are answered 429 with this
  // Retry-After value ("" for none).
  int busyFirst = 0;
  std::string retryAfter{};
  // Bodies of GET /3/tv/ID and of every search to answer as they are.
  std::map<long long, std::string> detailsBodies{};
  std::optional<std::string> searchBody{};
};

// The whole HTTP response the stand-in gives to the raw request.
std::string AnswerTmdbRequest(const std::vector<TmdbSeries>& series,
                              const TmdbKeys& keys, const TmdbQuirks& quirks,
                              std::string_view rawRequest);

class TmdbStandIn {
 public:
  // Throws std::runtime_error when it cannot listen.
  explicit TmdbStandIn(std::vector<TmdbSeries> series = {});
  TmdbStandIn(const TmdbStandIn&) = delete;
  TmdbStandIn& operator=(const TmdbStandIn&) = delete;

  // Safe while the stand-in serves.
  void SetSeries(std::vector<TmdbSeries> series);
  void SetQuirks(TmdbQuirks quirks);
  const TmdbKeys& Keys() const { return keys_; }

  // "http://127.0.0.1:<port>", the base URL a client is given.
  std::string Base() const { return server_.Url(""); }
  // Every request read so far, in order; recorded before it is answered.
  std::vector<StandInRequest> Requests() const;
  int Connections() const { return server_.Connections(); }

 private:
  mutable std::mutex mutex_;
  std::vector<TmdbSeries> series_;
  TmdbKeys keys_;
  TmdbQuirks quirks_;
  int busyAnswered_ = 0;
  // Last, so that it stops before the series go.
  LoopbackServer server_;
};

}  // namespace tvcheck::testing

#endif  // TVCHECK_TESTS_SUPPORT_TMDB_STAND_IN_H_
