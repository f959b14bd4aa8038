// Look-ups against the loopback stand-in of the API: the requests they make
// (paths, paging, body, agent, count) and what they conclude for airing,
// finished and coming series, long series, pinned subjects and failures.
#include "bangumi/look_up.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/bangumi_stand_in.h"
#include "tests/support/http_message.h"
#include "tests/support/scripted_server.h"

namespace tvcheck::bangumi {
namespace {

using namespace std::chrono;
using testing::BangumiStandIn;
using testing::DateText;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Optional;
using testing::StandInRequest;
using testing::StandInSeries;
using testing::StandInSubject;
using ::testing::StartsWith;

constexpr sys_days kToday = 2024y / April / 15;
// Every request is expected to carry exactly this User-Agent; the agent test checks it header by
// header.
constexpr char kAgent[] = "tvcheck/1.0 (test)";

Settings For(const BangumiStandIn& standIn) {
  return {
      .base = standIn.Base(), .userAgent = kAgent, .today = DateText(kToday)};
}

std::vector<std::string> Targets(const BangumiStandIn& standIn) {
  std::vector<std::string> targets;
  for (const StandInRequest& request : standIn.Requests())
    targets.push_back(request.method + " " + request.target);
  return targets;
}

// The episode page request for one subject: main episodes only (type=0), 100 per page. For
// example, EpisodesAt(20, 200) gives "GET /v0/episodes?subject_id=20&type=0&limit=100&offset=200".
std::string EpisodesAt(long long id, int offset) {
  return "GET /v0/episodes?subject_id=" + std::to_string(id) +
         "&type=0&limit=100&offset=" + std::to_string(offset);
}

// Each title look-up begins with this one search request, asking for at most ten results.
constexpr char kSearch[] = "POST /v0/search/subjects?limit=10";

// The first result's name_cn only contains the title, so the second result, whose name_cn equals
// it, is picked. Its weekly episodes run from six weeks ago to today, which makes seven aired.
TEST(LookUpTest, AiringSeriesPickedOverAnEarlierResult) {
  // Seven weekly episodes have aired by today, the seventh today.
  BangumiStandIn standIn({
      StandInSeries(7, "葬送的芙莉莲 特别篇", "Frieren Special", 1, 1,
                    kToday - days(100)),
      StandInSeries(400602, "葬送的芙莉莲", "葬送のフリーレン", 12, 12,
                    kToday - weeks(6)),
  });
  const LookUp lookUp = LookUpTitle("葬送的芙莉莲", For(standIn));
  EXPECT_EQ(lookUp.kind, LookUp::Kind::kFound);
  // The picked subject comes from the search result alone, with name_cn among its aliases; no
  // separate subject request is made for it.
  EXPECT_EQ(lookUp.subject, (Subject{.id = 400602,
                                     .type = 2,
                                     .name = "葬送のフリーレン",
                                     .nameCn = "葬送的芙莉莲",
                                     .eps = 12,
                                     .aliases = {"葬送的芙莉莲"}}));
  EXPECT_EQ(lookUp.state, AiringState::kAiring);
  EXPECT_EQ(lookUp.episodeText, "第7集");
  EXPECT_THAT(lookUp.nextEpisode, Optional(std::string("第8集")));
  // The next episode is expected one week after the last aired one, which is the series' weekly
  // rhythm.
  EXPECT_THAT(lookUp.nextAirDate, Optional(DateText(kToday + weeks(1))));
  // Only the picked subject's episodes are fetched, never those of the first result.
  EXPECT_THAT(Targets(standIn), ElementsAre(kSearch, EpisodesAt(400602, 0)));
  EXPECT_EQ(lookUp.requests, 2);
}

// All 25 episodes aired long before today, so the text counts the whole series and no next episode
// is named.
TEST(LookUpTest, FinishedSeries) {
  BangumiStandIn standIn({StandInSeries(8, "叛逆的鲁路修", "コードギアス", 25,
                                        25, 2006y / October / 5)});
  const LookUp lookUp = LookUpTitle("叛逆的鲁路修", For(standIn));
  EXPECT_EQ(lookUp.kind, LookUp::Kind::kFound);
  EXPECT_EQ(lookUp.state, AiringState::kFinished);
  EXPECT_EQ(lookUp.episodeText, "全25集");
  EXPECT_EQ(lookUp.nextEpisode, std::nullopt);
  EXPECT_EQ(lookUp.requests, 2);
}

// The first episode is three days ahead, so nothing has aired yet: the text says not started, and
// episode 1 on that day is the next.
TEST(LookUpTest, SeriesNotStarted) {
  BangumiStandIn standIn(
      {StandInSeries(9, "明日之后", "Ashita", 12, 12, kToday + days(3))});
  const LookUp lookUp = LookUpTitle("明日之后", For(standIn));
  EXPECT_EQ(lookUp.kind, LookUp::Kind::kFound);
  EXPECT_EQ(lookUp.state, AiringState::kNotStarted);
  EXPECT_EQ(lookUp.episodeText, "未开播");
  EXPECT_THAT(lookUp.nextEpisode, Optional(std::string("第1集")));
  EXPECT_THAT(lookUp.nextAirDate, Optional(DateText(kToday + days(3))));
}

// These counts sit on both sides of the 100-episode page size. 99 and 100 need one page, 101 needs
// two, and 250 needs three (offsets 0, 100 and 200). Reading stops once the page total is reached,
// so exactly 100 episodes do not cause a second, empty page.
TEST(LookUpTest, LongSeriesIsReadPageByPage) {
  // count episodes, one a day, the last today, one more announced; one page
  // is 100 episodes.
  for (const int count : {1, 99, 100, 101, 250}) {
    SCOPED_TRACE(count);
    // One more episode is announced than has aired. The first aired count−1 days ago, one a day,
    // so the last one aired today.
    StandInSubject series =
        StandInSeries(20, "海贼王", "ONE PIECE", count + 1, count,
                      kToday - days(count - 1), days(1));
    // Specials are left out by the type filter, whatever their number.
    series.episodes.push_back(
        {.id = 1, .type = 1, .sort = 9999, .airdate = DateText(kToday)});
    // The special added above airs today with sort 9999. If the type filter did not drop it, the
    // text would read 第9999集.
    BangumiStandIn standIn({series});
    const LookUp lookUp = LookUpTitle("海贼王", For(standIn));
    EXPECT_EQ(lookUp.episodeText, "第" + std::to_string(count) + "集");
    std::vector<std::string> expected = {kSearch};
    for (int offset = 0; offset < count; offset += 100)
      expected.push_back(EpisodesAt(20, offset));
    EXPECT_EQ(Targets(standIn), expected);
    // One search plus ceil(count/100) episode pages. For example, count 101 gives 1 + 200/100 = 3
    // requests.
    EXPECT_EQ(lookUp.requests, 1 + (count + 99) / 100);
  }
}

// A server that does not page as described must not keep a look-up going:
// a total that lies, an offset ignored, endless new episodes.
TEST(LookUpTest, PagingThatNeverEndsIsUnreadable) {
  // 150 episodes, one a day, the last today. That is two real pages: 100 at offset 0 and 50 at
  // offset 100.
  const auto longSeries = [] {
    return StandInSeries(21, "长篇", "Long", 150, 150, kToday - days(149),
                         days(1));
  };
  {
    // With the total claimed as 100000, the page at offset 150 comes back empty. Reading then
    // stops as unreadable instead of asking on toward the claimed total, which makes four requests
    // in all.
    SCOPED_TRACE("a total that lies ends at the first empty page");
    BangumiStandIn standIn({longSeries()});
    standIn.SetQuirks({.episodeTotal = 100000});
    const LookUp lookUp = LookUpTitle("长篇", For(standIn));
    EXPECT_EQ(lookUp.kind, LookUp::Kind::kFailed);
    EXPECT_EQ(lookUp.failure, LookUp::Failure::kUnreadable);
    EXPECT_THAT(lookUp.reason, HasSubstr("no new episode before the total"));
    EXPECT_THAT(Targets(standIn),
                ElementsAre(kSearch, EpisodesAt(21, 0), EpisodesAt(21, 100),
                            EpisodesAt(21, 150)));
  }
  {
    // Every page is the same first 100 episodes. The second page brings nothing new, so the
    // look-up stops after the subject request and two pages, which is three requests.
    SCOPED_TRACE("an offset ignored ends at the first page seen twice");
    BangumiStandIn standIn({longSeries()});
    standIn.SetQuirks({.episodeTotal = 100000000, .ignoreOffset = true});
    const LookUp lookUp = LookUpSubject(21, For(standIn));
    EXPECT_EQ(lookUp.failure, LookUp::Failure::kUnreadable);
    EXPECT_EQ(lookUp.requests, 3);
  }
  {
    // 12000 distinct episodes would need 120 pages. The look-up gives up at the page cap, so the
    // request count is the subject request plus kMaxEpisodePages.
    SCOPED_TRACE("new episodes without end stop after the last page allowed");
    StandInSubject endless = StandInSeries(22, "无尽", "Endless", 0, 12000,
                                           kToday - days(11999), days(1));
    BangumiStandIn standIn({endless});
    const LookUp lookUp = LookUpSubject(22, For(standIn));
    EXPECT_EQ(lookUp.failure, LookUp::Failure::kUnreadable);
    EXPECT_THAT(lookUp.reason, HasSubstr("more than 100 pages"));
    EXPECT_EQ(lookUp.requests, 1 + kMaxEpisodePages);
  }
}

// A subject with eps 12 but no episodes at all is still found. Its single empty page makes it not
// started, after two requests.
TEST(LookUpTest, NoEpisodesAtAllIsASubjectNotStarted) {
  StandInSubject empty = StandInSeries(23, "空", "Empty", 12, 0, kToday);
  BangumiStandIn standIn({empty});
  const LookUp lookUp = LookUpSubject(23, For(standIn));
  EXPECT_EQ(lookUp.kind, LookUp::Kind::kFound);
  EXPECT_EQ(lookUp.episodeText, "未开播");
  EXPECT_EQ(lookUp.requests, 2);
}

// A pinned id replaces the search with a direct subject request. The subject fields and aliases
// come out the same as they would from a search.
TEST(LookUpTest, PinnedSubjectIsReadWithoutSearch) {
  BangumiStandIn standIn({StandInSeries(8, "叛逆的鲁路修", "コードギアス", 25,
                                        25, 2006y / October / 5)});
  const LookUp lookUp = LookUpSubject(8, For(standIn));
  EXPECT_EQ(lookUp.kind, LookUp::Kind::kFound);
  EXPECT_EQ(lookUp.subject, (Subject{.id = 8,
                                     .type = 2,
                                     .name = "コードギアス",
                                     .nameCn = "叛逆的鲁路修",
                                     .eps = 25,
                                     .aliases = {"叛逆的鲁路修"}}));
  EXPECT_EQ(lookUp.episodeText, "全25集");
  EXPECT_THAT(Targets(standIn),
              ElementsAre("GET /v0/subjects/8", EpisodesAt(8, 0)));
  EXPECT_EQ(lookUp.requests, 2);
}

TEST(LookUpTest, UnknownPinnedSubjectAndUnknownTitle) {
  // A book of the name is not searched for: only anime and live action.
  StandInSubject book = StandInSeries(30, "海贼王", "ONE PIECE", 0, 1, kToday);
  book.type = 1;
  BangumiStandIn standIn({book});

  const LookUp pinned = LookUpSubject(31, For(standIn));
  EXPECT_EQ(pinned.kind, LookUp::Kind::kUnknown);
  EXPECT_EQ(pinned.requests, 1);

  const LookUp titled = LookUpTitle("海贼王", For(standIn));
  EXPECT_EQ(titled.kind, LookUp::Kind::kUnknown);
  EXPECT_EQ(titled.requests, 1);
  EXPECT_THAT(Targets(standIn), ElementsAre("GET /v0/subjects/31", kSearch));
}

TEST(LookUpTest, ErrorStatusFailsWithItsStatusAndErrorBody) {
  BangumiStandIn standIn({StandInSeries(8, "叛逆的鲁路修", "コードギアス", 25,
                                        25, 2006y / October / 5)});
  standIn.SetQuirks({.everyStatus = 429});
  for (const LookUp& lookUp : {LookUpTitle("叛逆的鲁路修", For(standIn)),
                               LookUpSubject(8, For(standIn))}) {
    EXPECT_EQ(lookUp.kind, LookUp::Kind::kFailed);
    EXPECT_EQ(lookUp.failure, LookUp::Failure::kHttpError);
    EXPECT_EQ(lookUp.httpStatus, 429);
    // The reason is the status phrase followed by the detail read from the error body.
    EXPECT_EQ(lookUp.reason, "Too Many Requests: the stand-in was told so");
    EXPECT_EQ(lookUp.requests, 1);
  }
  EXPECT_EQ(standIn.RequestCount(), 2);
}

// Nothing listens on a free loopback port. No status exists, so httpStatus stays 0 and the failure
// is a failed connection.
TEST(LookUpTest, NothingListeningFailsToConnect) {
  const Settings settings{
      .base = "http://127.0.0.1:" + std::to_string(testing::FreeLoopbackPort()),
      .userAgent = kAgent,
      .today = DateText(kToday)};
  for (const LookUp& lookUp :
       {LookUpTitle("海贼王", settings), LookUpSubject(8, settings)}) {
    EXPECT_EQ(lookUp.kind, LookUp::Kind::kFailed);
    EXPECT_EQ(lookUp.failure, LookUp::Failure::kNoAnswer);
    EXPECT_EQ(lookUp.fetchFailure, FetchFailure::kConnectFailed);
    EXPECT_EQ(lookUp.httpStatus, 0);
    EXPECT_FALSE(lookUp.reason.empty());
    EXPECT_EQ(lookUp.requests, 1);
  }
}

// The scripted server answers strictly in order. The title look-up uses the first two answers, and
// the pinned look-up gets the third.
TEST(LookUpTest, AnswerThatIsNotTheDescribedJsonFails) {
  // A search that works, then an episode page that is not JSON.
  testing::ScriptedServer server({
      testing::HttpResponse(
          R"({"total":1,"limit":10,"offset":0,"data":[{"id":5,"type":2,)"
          R"("name":"A","name_cn":"甲","eps":1,"total_episodes":1}]})",
          {"Content-Type: application/json"}),
      testing::HttpResponse("<html>maintenance</html>",
                            {"Content-Type: text/html"}),
      testing::HttpResponse(R"({"id":5,"name":"A","name_cn":null})",
                            {"Content-Type: application/json"}),
  });
  const Settings settings{
      .base = server.Url(""), .userAgent = kAgent, .today = DateText(kToday)};
  const LookUp episodes = LookUpTitle("甲", settings);
  EXPECT_EQ(episodes.kind, LookUp::Kind::kFailed);
  EXPECT_EQ(episodes.failure, LookUp::Failure::kUnreadable);
  // The HTTP exchange succeeded with 200, so the failure comes from reading the body. The reason
  // names the exact request whose answer was bad.
  EXPECT_EQ(episodes.httpStatus, 200);
  EXPECT_EQ(episodes.reason,
            "unexpected answer to GET /v0/episodes?subject_id=5&type=0&"
            "limit=100&offset=0: not JSON");
  // The subject picked from the search is kept in the result even though its episodes could not be
  // read.
  EXPECT_EQ(episodes.subject.id, 5);
  EXPECT_EQ(episodes.requests, 2);

  // The subject answer has a null name_cn. The error gives the field's path and what was found
  // there.
  const LookUp pinned = LookUpSubject(5, settings);
  EXPECT_EQ(pinned.kind, LookUp::Kind::kFailed);
  EXPECT_EQ(pinned.failure, LookUp::Failure::kUnreadable);
  EXPECT_EQ(pinned.reason,
            "unexpected answer to GET /v0/subjects/5: name_cn: expected a "
            "string, got null");
  EXPECT_EQ(pinned.requests, 1);
}

// Five requests: search and episodes for the title, subject and episodes for id 8, and one subject
// request for the missing id 9.
TEST(LookUpTest, EveryRequestCarriesTheAgentAndTheSearchItsJsonBody) {
  BangumiStandIn standIn({StandInSeries(8, "叛逆的鲁路修", "コードギアス", 25,
                                        25, 2006y / October / 5)});
  // The title has spaces around it. The search body below shows them trimmed.
  LookUpTitle(" 叛逆的鲁路修 ", For(standIn));
  LookUpSubject(8, For(standIn));
  LookUpSubject(9, For(standIn));
  const std::vector<StandInRequest> requests = standIn.Requests();
  ASSERT_EQ(requests.size(), 5u);
  for (const StandInRequest& request : requests) {
    SCOPED_TRACE(request.target);
    EXPECT_EQ(request.Header("User-Agent"), kAgent);
    EXPECT_THAT(request.Header("User-Agent"), StartsWith("tvcheck/"));
  }
  const StandInRequest& search = requests[0];
  // The search is a POST with a JSON body that filters to types 2 and 6.
  EXPECT_EQ(search.method, "POST");
  EXPECT_EQ(search.Header("Content-Type"), "application/json");
  // The keyword is the title without the white space around it.
  EXPECT_EQ(search.body,
            R"({"keyword":"叛逆的鲁路修","filter":{"type":[2,6]}})");
}

// The user's token goes with every request to the API, a redirect within it
// (a merged subject) too, and stays behind when a redirect leads to another
// port, that is another origin.
TEST(TokenTest, FollowsRedirectsOnlyWithinTheApi) {
  BangumiStandIn api({StandInSeries(8, "甲", "A", 1, 1, kToday)});
  api.SetUsers({{.username = "sai", .token = "tok"}});
  api.SetQuirks({.merged = {{7, 8}}});
  Settings settings = For(api);
  settings.token = "tok";
  EXPECT_EQ(AskSubject(7, settings).kind, LookUp::Kind::kFound);
  std::vector<StandInRequest> requests = api.Requests();
  ASSERT_EQ(requests.size(), 2u);
  // The second request is the redirect target, and it carries the token as well.
  EXPECT_EQ(requests[1].target, "/v0/subjects/8");
  for (const StandInRequest& request : requests) {
    EXPECT_EQ(request.Header("Authorization"), "Bearer tok") << request.target;
  }

  // Elsewhere, the stand-in refuses no request: it carries no token.
  testing::ScriptedServer moved(
      {testing::HttpResponse("", {"Location: " + api.Base() + "/v0/subjects/8"},
                             "HTTP/1.1 302 Found")});
  settings.base = moved.Url("");
  EXPECT_EQ(AskSubject(8, settings).kind, LookUp::Kind::kFound);
  EXPECT_EQ(testing::RequestHeader(moved.Requests().at(0), "Authorization"),
            "Bearer tok");
  requests = api.Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[2].target, "/v0/subjects/8");
  EXPECT_EQ(requests[2].Header("Authorization"), "");
}

}  // namespace
}  // namespace tvcheck::bangumi
