// Look-ups against the loopback stand-in of the TMDB API: the requests they
// make (paths, language, key either way, agent, Accept), what they conclude
// from answers in the shapes the live service gives, and how they fail.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/tmdb_stand_in.h"
#include "tmdb/look_up.h"

namespace tvcheck::tmdb {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::Optional;
using testing::TmdbEpisode;
using testing::TmdbSeason;
using testing::TmdbSeries;
using testing::TmdbStandIn;

// Every airing summary is judged against kToday; Lychee's last episode falls before it and its
// next one after it, so Lychee counts as airing.
constexpr char kToday[] = "2026-12-13";
constexpr char kAgent[] = "tvcheck/1.0 (test)";

// A single-season drama whose season is named after the show, airing.
TmdbSeries Lychee() {
  // Episode 24 has aired and 25 is scheduled, so the look-up reports 24 as latest and 25 as next;
  // with a single season the episode text carries no season number.
  return {.id = 219246,
          .name = "长安的荔枝",
          .originalName = "长安的荔枝",
          .firstAirDate = "2026-11-20",
          .lastAirDate = "2026-12-11",
          .numberOfEpisodes = 35,
          .last = TmdbEpisode{1, 24, "2026-12-12"},
          .next = TmdbEpisode{1, 25, "2026-12-14"},
          .seasons = {{.number = 1, .episodeCount = 35, .name = "长安的荔枝"}}};
}

// By default the key is standIn's read-access token and is sent as a Bearer header; with v3 it is
// the v3 key. Sleep does nothing, so any retry costs no real time; a test that counts waits sets
// its own sleep.
Settings For(const TmdbStandIn& standIn, bool v3 = false) {
  Settings settings{
      .base = standIn.Base(), .userAgent = kAgent, .today = kToday};
  settings.key =
      v3 ? ApiKey{ApiKey::Kind::kV3Key, standIn.Keys().v3Key}
         : ApiKey{ApiKey::Kind::kReadAccessToken, standIn.Keys().token};
  settings.sleep = [](std::chrono::seconds) {};
  return settings;
}

// Each request becomes "METHOD target" in the order standIn received it, so ElementsAre checks the
// paths, the parameters and the order together.
std::vector<std::string> Targets(const TmdbStandIn& standIn) {
  std::vector<std::string> targets;
  for (const auto& request : standIn.Requests()) {
    targets.push_back(request.method + " " + request.target);
  }
  return targets;
}

// The spaces around the title must not reach the query. The search yields id 219246 and a details
// call follows: two requests, one kept connection, and each one carries the Bearer token, kAgent
// and a JSON Accept header.
TEST(TmdbLookUpTest, SearchThenDetailsWithAToken) {
  TmdbStandIn standIn({Lychee()});
  const LookUp lookUp = LookUpTitle(" 长安的荔枝 ", For(standIn));
  EXPECT_EQ(lookUp.kind, LookUp::Kind::kFound) << lookUp.reason;
  EXPECT_EQ(lookUp.series.id, 219246);
  EXPECT_EQ(lookUp.episodeText, "第24集");
  EXPECT_EQ(lookUp.state, AiringState::kAiring);
  EXPECT_THAT(lookUp.latest, Optional(24.0));
  EXPECT_THAT(lookUp.nextEpisode, Optional(std::string("第25集")));
  EXPECT_THAT(lookUp.nextAirDate, Optional(std::string("2026-12-14")));
  EXPECT_EQ(lookUp.requests, 2);
  EXPECT_THAT(
      Targets(standIn),
      ElementsAre("GET /3/search/tv?query=%E9%95%BF%E5%AE%89%E7%9A%84%E8%8D%"
                  "94%E6%9E%9D&language=zh-CN&include_adult=false&page=1",
                  "GET /3/tv/219246?language=zh-CN"));
  for (const auto& request : standIn.Requests()) {
    EXPECT_EQ(request.Header("Authorization"),
              "Bearer " + standIn.Keys().token);
    EXPECT_EQ(request.Header("User-Agent"), kAgent);
    EXPECT_EQ(request.Header("Accept"), "application/json");
  }
  // One kept connection for both requests.
  EXPECT_EQ(standIn.Connections(), 1);
}

// A v3 key goes out only as the last query parameter, api_key, after language; no Authorization
// header is sent.
TEST(TmdbLookUpTest, AV3KeyTravelsAsAParameterAlone) {
  TmdbStandIn standIn({Lychee()});
  const LookUp lookUp = LookUpSeries(219246, For(standIn, /*v3=*/true));
  EXPECT_EQ(lookUp.kind, LookUp::Kind::kFound) << lookUp.reason;
  EXPECT_THAT(Targets(standIn),
              ElementsAre("GET /3/tv/219246?language=zh-CN&api_key=" +
                          standIn.Keys().v3Key));
  EXPECT_EQ(standIn.Requests()[0].Header("Authorization"), "");
}

TEST(TmdbLookUpTest, RefusedKeyIsAFailureWithTheStatusNeverTheKey) {
  TmdbStandIn standIn({Lychee()});
  Settings settings = For(standIn, true);
  // standIn answers 401 to a key it does not know. The look-up fails as an HTTP error that carries
  // that status and the service's message.
  settings.key.value = "ffffffffffffffffffffffffffffffff";
  const LookUp lookUp = LookUpTitle("长安的荔枝", settings);
  EXPECT_EQ(lookUp.kind, LookUp::Kind::kFailed);
  EXPECT_EQ(lookUp.failure, LookUp::Failure::kHttpError);
  EXPECT_EQ(lookUp.httpStatus, 401);
  EXPECT_THAT(lookUp.reason, HasSubstr("Invalid API key"));
  // CheckKey reports the same 401 for the refused key, while standIn's own token passes as found.
  EXPECT_EQ(CheckKey(settings).httpStatus, 401);
  EXPECT_EQ(CheckKey(For(standIn)).kind, LookUp::Kind::kFound);
}

TEST(TmdbLookUpTest, UnknownTitleOffersTheFirstResults) {
  std::vector<TmdbSeries> series;
  // None of the five names equals the title, so no result is picked; the second result has an
  // empty first air date.
  for (int i = 1; i <= 5; ++i) {
    series.push_back({.id = i,
                      .name = "狂飙" + std::string(i, '!') + "之路",
                      .originalName = "Kuang Biao",
                      .firstAirDate = i == 2 ? "" : "2023-01-14"});
  }
  TmdbStandIn standIn(series);
  const LookUp lookUp = LookUpTitle("狂飙", For(standIn));
  EXPECT_EQ(lookUp.kind, LookUp::Kind::kUnknown);
  // The candidates are the first kCandidates results in search order. The empty first air date is
  // kept rather than dropped, and no details request follows the search.
  ASSERT_EQ(lookUp.candidates.size(), kCandidates);
  EXPECT_EQ(lookUp.candidates[0].id, 1);
  EXPECT_EQ(lookUp.candidates[1].firstAirDate, "");
  EXPECT_EQ(lookUp.requests, 1);
}

TEST(TmdbLookUpTest, PinnedSeriesNotFoundIsAFailureButAskedIsUnknown) {
  TmdbStandIn standIn({Lychee()});
  // An id that the service does not know is a failure when looked up directly, with the 404 status
  // and the service's message. AskSeries turns the same 404 into unknown and returns a known id as
  // found.
  const LookUp pinned = LookUpSeries(404404, For(standIn));
  EXPECT_EQ(pinned.kind, LookUp::Kind::kFailed);
  EXPECT_EQ(pinned.httpStatus, 404);
  EXPECT_THAT(pinned.reason, HasSubstr("could not be found"));
  EXPECT_EQ(AskSeries(404404, For(standIn)).kind, LookUp::Kind::kUnknown);
  const LookUp asked = AskSeries(219246, For(standIn));
  EXPECT_EQ(asked.kind, LookUp::Kind::kFound);
  EXPECT_EQ(asked.series.name, "长安的荔枝");
}

TEST(TmdbLookUpTest, BusyServerNamingANearTimeIsAskedOnceMore) {
  TmdbStandIn standIn({Lychee()});
  std::vector<std::chrono::seconds> waits;
  Settings settings = For(standIn);
  // Each wait the look-up asks for is recorded here instead of slept, so the test can check its
  // length.
  settings.sleep = [&waits](std::chrono::seconds wait) {
    waits.push_back(wait);
  };
  // The first answer is 429 with Retry-After 2. The look-up waits two seconds, asks again once,
  // and the second answer succeeds.
  standIn.SetQuirks({.busyFirst = 1, .retryAfter = "2"});
  EXPECT_EQ(LookUpSeries(219246, settings).kind, LookUp::Kind::kFound);
  EXPECT_THAT(waits, ElementsAre(std::chrono::seconds(2)));

  // Twice busy, or a wait too long: the status stands.
  standIn.SetQuirks({.busyFirst = 2, .retryAfter = "2"});
  // Two busy answers in a row end the look-up after its second request, and it returns the 429
  // rather than asking a third time.
  const LookUp twice = LookUpSeries(219246, settings);
  EXPECT_EQ(twice.httpStatus, 429);
  EXPECT_EQ(twice.requests, 2);
  standIn.SetQuirks({.busyFirst = 1, .retryAfter = "31"});
  // A Retry-After of 31 is too far to wait, so the first 429 is returned after a single request.
  const LookUp far = LookUpSeries(219246, settings);
  EXPECT_EQ(far.httpStatus, 429);
  EXPECT_EQ(far.requests, 1);
}

TEST(TmdbLookUpTest, UnreadableAnswerNamesItsField) {
  TmdbStandIn standIn({Lychee()});
  // The details body holds only an id, so reading stops at the missing name field. The reason
  // quotes the request target without api_key, although the v3 key travelled in the query.
  standIn.SetQuirks({.detailsBodies = {{219246, R"({"id": 219246})"}}});
  const LookUp lookUp = LookUpSeries(219246, For(standIn, true));
  EXPECT_EQ(lookUp.failure, LookUp::Failure::kUnreadable);
  EXPECT_EQ(lookUp.reason,
            "unexpected answer to GET /3/tv/219246?language=zh-CN: name: "
            "expected a string, got nothing");
  EXPECT_THAT(lookUp.reason, Not(HasSubstr(standIn.Keys().v3Key)));
}

TEST(TmdbLookUpTest, NothingListensIsNoAnswerWithoutTheKey) {
  // Nothing is expected to listen at this address, so no answer ever arrives and the failure is
  // kNoAnswer; the key must still stay out of the reason.
  Settings settings{
      .base = "http://127.0.0.1:9", .userAgent = kAgent, .today = kToday};
  settings.key = {ApiKey::Kind::kV3Key, "0123456789abcdef0123456789abcdef"};
  const LookUp lookUp = LookUpSeries(1, settings);
  EXPECT_EQ(lookUp.failure, LookUp::Failure::kNoAnswer);
  EXPECT_THAT(lookUp.reason, Not(HasSubstr(settings.key.value)));
}

// The display table row by row, served in the shapes the live service
// gives beyond the recordings: a single-season drama named after its
// season, a donghua with more episodes announced than aired and a
// last_air_date older than its last episode, a series not yet scheduled
// (first_air_date ""), a second season, runtime and still_path null.
TEST(TmdbLookUpTest, DisplayTableThroughTheStandIn) {
  // Series 3 is Canceled and series 2 is Ended, and both count as finished. Their totals come from
  // numberOfEpisodes (30, and 22 = 12 + 10), not from the last episode's number.
  const std::vector<TmdbSeries> series = {
      Lychee(),
      {.id = 2,
       .name = "繁花",
       .originalName = "繁花",
       .firstAirDate = "2023-12-27",
       .lastAirDate = "2024-01-09",
       .status = "Ended",
       .numberOfEpisodes = 30,
       .last = TmdbEpisode{1, 30, "2024-01-09"},
       .seasons = {{.number = 0, .episodeCount = 2},
                   {.number = 1, .episodeCount = 30, .name = "繁花"}}},
      {.id = 3,
       .name = "取消的剧",
       .originalName = "Canceled Show",
       .firstAirDate = "2025-01-01",
       .status = "Canceled",
       .numberOfEpisodes = 22,
       .last = TmdbEpisode{2, 10, "2025-05-01"},
       .seasons = {{.number = 1, .episodeCount = 12},
                   {.number = 2, .episodeCount = 10}}},
      {.id = 4,
       .name = "将播的剧",
       .originalName = "将播的剧",
       .firstAirDate = "2027-01-05",
       .status = "Planned",
       .numberOfEpisodes = 40,
       .next = TmdbEpisode{1, 1, "2027-01-05"},
       .seasons = {{.number = 1, .episodeCount = 40}}},
      {.id = 5,
       .name = "现在就出发 第三季",
       .originalName = "现在就出发 第三季",
       .status = "Planned"},
      {.id = 6,
       .name = "漫长的季节",
       .originalName = "漫长的季节",
       .firstAirDate = "2025-10-01",
       .numberOfEpisodes = 24,
       .last = TmdbEpisode{2, 5, "2026-12-10"},
       .next = TmdbEpisode{2, 6, "2026-12-17"},
       .seasons = {{.number = 1, .episodeCount = 12},
                   {.number = 2, .episodeCount = 12}}},
      {.id = 7,
       .name = "凡人修仙传",
       .originalName = "凡人修仙传",
       .firstAirDate = "2020-07-25",
       .lastAirDate = "2026-12-01",
       .numberOfEpisodes = 182,
       .last = TmdbEpisode{1, 171, "2026-12-06"},
       .next = TmdbEpisode{1, 172, "2026-12-20"},
       .seasons = {{.number = 0, .episodeCount = 8},
                   {.number = 1, .episodeCount = 182}}},
  };
  TmdbStandIn standIn(series);
  // Row 6 takes latest as season 1's 12 episodes plus 5 = 17, and names the season because there
  // are two. Row 7 ignores the season-0 specials and takes 171 from the last episode, although
  // last_air_date is older.
  const struct {
    long long id;
    AiringState state;
    std::string text;
    std::optional<double> latest;
    std::optional<std::string> next;
  } rows[] = {
      {219246, AiringState::kAiring, "第24集", 24, "第25集"},
      {2, AiringState::kFinished, "全30集", 30, std::nullopt},
      {3, AiringState::kFinished, "全22集", 22, std::nullopt},
      {4, AiringState::kNotStarted, "未开播", std::nullopt, "第1集"},
      {5, AiringState::kNotStarted, "未开播", std::nullopt, std::nullopt},
      {6, AiringState::kAiring, "第2季第5集", 17, "第2季第6集"},
      {7, AiringState::kAiring, "第171集", 171, "第172集"},
  };
  // Row 4 has only a next episode, after kToday, so it has not started but still names episode 1.
  // Row 5 has no dates, episodes or seasons at all, so it has not started and has no next episode.
  for (const auto& row : rows) {
    const LookUp lookUp = LookUpSeries(row.id, For(standIn));
    // The id is streamed into every message so that a failing expectation shows which row broke.
    EXPECT_EQ(lookUp.kind, LookUp::Kind::kFound) << row.id << lookUp.reason;
    EXPECT_EQ(lookUp.state, row.state) << row.id;
    EXPECT_EQ(lookUp.episodeText, row.text) << row.id;
    EXPECT_EQ(lookUp.latest, row.latest) << row.id;
    EXPECT_EQ(lookUp.nextEpisode, row.next) << row.id;
  }
}

}  // namespace
}  // namespace tvcheck::tmdb
