// The Bangumi API stand-in: its answers keep the shapes and bounds of the
// API's description (paging, filters, error bodies, 400/404/405), the class
// records what it was sent, and the helper program serves a fixture file as
// it is at each request.
#include "tests/support/bangumi_stand_in.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/servers/helper_program.h"
#include "tests/support/http_message.h"
#include "web/fetch_bytes.h"

namespace tvcheck {
namespace {

using ::testing::ElementsAre;
using testing::StandInQuirks;
using testing::StandInSubject;
using ::testing::StartsWith;
using Json = nlohmann::json;

// A status and the JSON body of an answer.
struct Answered {
  int status = 0;
  Json body;
};

Answered Parse(const std::string& response) {
  Answered answered;
  // A status line starts with the nine characters "HTTP/1.1 ", so the three bytes from index 9 are
  // the code; "HTTP/1.1 404 Not Found" gives 404.
  answered.status = std::stoi(response.substr(9, 3));
  // Every answer, refusals included, must name JSON as its type. This is a non-fatal check, so the
  // body is still parsed when it fails.
  EXPECT_NE(response.find("\r\nContent-Type: application/json\r\n"),
            std::string::npos);
  // The body begins four bytes past the first blank line. A body that is not JSON makes
  // Json::parse throw, which fails the calling test.
  answered.body = Json::parse(response.substr(response.find("\r\n\r\n") + 4));
  return answered;
}

std::string Raw(const std::string& method, const std::string& target,
                const std::string& body = "",
                const std::string& contentType = "application/json") {
  std::string raw = method + " " + target + " HTTP/1.1\r\nHost: x\r\n";
  // Body headers are added only when there is a body, so a bodiless GET carries neither.
  // Content-Length counts bytes, not characters: the UTF-8 keyword "进击的巨人" alone adds 15.
  if (!body.empty()) {
    raw += "Content-Type: " + contentType +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
  }
  // The empty line ends the headers; the body, possibly empty, follows it.
  return raw + "\r\n" + body;
}

// A fresh copy is built for each call, so writes in one request never reach the next. Subject 1's
// eps (25) and totalEpisodes (27) are set apart from its 251 listed episodes.
std::vector<StandInSubject> Subjects() {
  StandInSubject first{.id = 1,
                       .name = "進撃の巨人",
                       .nameCn = "进击的巨人",
                       .eps = 25,
                       .totalEpisodes = 27};
  // Only even episodes get an ep number. So episode 201 has no "ep" field and episode 202 has ep
  // 202, which the paging test checks. sort is stored as a double, yet it must be served as a JSON
  // integer.
  for (int n = 1; n <= 250; ++n) {
    first.episodes.push_back(
        {.id = n,
         .sort = double(n),
         .ep = n % 2 == 0 ? std::optional<double>(n) : std::nullopt,
         .airdate = "2013-04-07"});
  }
  // This is the single special, type 1 with a fractional sort. A type=0 query leaves it out,
  // giving a total of 250; without a type it is the 251st.
  first.episodes.push_back({.id = 900, .type = 1, .sort = 12.5});
  return {
      first,
      {.id = 2, .name = "進撃の巨人 Season 2", .nameCn = "进击的巨人 第二季"},
      {.id = 3, .type = 6, .name = "Attack", .nameCn = "进击的巨人 真人版"},
      {.id = 4, .type = 1, .name = "Manga", .nameCn = "进击的巨人 漫画"},
  };
}

// This calls the request handler directly, with no socket, and returns only the status and the
// JSON body.
Answered Answer(const std::string& raw, StandInQuirks quirks = {}) {
  return Parse(testing::AnswerBangumiRequest(Subjects(), quirks, raw));
}

std::vector<long long> Ids(const Json& data) {
  std::vector<long long> ids;
  // at throws when an item lacks "id", which fails the test instead of recording a default value.
  for (const Json& item : data) ids.push_back(item.at("id").get<long long>());
  return ids;
}

TEST(BangumiStandInTest, SearchFiltersByTypeAndPages) {
  // Subjects 1, 2 and 3 match the keyword and types 2 or 6, so the total is 3. Offset 1 with limit
  // 2 then skips subject 1 and returns 2 and 3.
  const Answered page =
      Answer(Raw("POST", "/v0/search/subjects?limit=2&offset=1",
                 R"({"keyword":"进击的巨人","filter":{"type":[2,6]}})"));
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.body.at("total"), 3);
  EXPECT_EQ(page.body.at("limit"), 2);
  EXPECT_EQ(page.body.at("offset"), 1);
  EXPECT_THAT(Ids(page.body.at("data")), ElementsAre(2, 3));
  // Every field the description requires of a subject is there.
  for (const char* key :
       {"id", "type", "name", "name_cn", "summary", "nsfw", "locked",
        "platform", "meta_tags", "volumes", "eps", "series", "total_episodes",
        "rating", "images", "collection", "tags"}) {
    // Each required key is reported by name when it is missing.
    EXPECT_TRUE(page.body.at("data")[0].contains(key)) << key;
  }

  // Without a filter every type is searched; the original name matches too.
  const Answered all =
      Answer(Raw("POST", "/v0/search/subjects", R"({"keyword":"巨人"})"));
  // "巨人" is in the Chinese name of all four subjects, so with no filter every type comes back, and
  // the default page of 10 holds them all.
  EXPECT_THAT(Ids(all.body.at("data")), ElementsAre(1, 2, 3, 4));
  EXPECT_EQ(all.body.at("limit"), 10);
  // "Season" appears only in subject 2's original name, so names other than name_cn are searched
  // too.
  EXPECT_THAT(
      Ids(Answer(Raw("POST", "/v0/search/subjects", R"({"keyword":"Season"})"))
              .body.at("data")),
      ElementsAre(2));
}

TEST(BangumiStandInTest, SubjectAndItsAbsence) {
  const Answered found = Answer(Raw("GET", "/v0/subjects/1"));
  EXPECT_EQ(found.status, 200);
  EXPECT_EQ(found.body.at("name_cn"), "进击的巨人");
  EXPECT_EQ(found.body.at("eps"), 25);
  EXPECT_EQ(found.body.at("total_episodes"), 27);

  // A missing subject yields a 404 whose body carries a title, a description and, under details,
  // the requested path.
  const Answered missing = Answer(Raw("GET", "/v0/subjects/99"));
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(missing.body.at("title"), "Not Found");
  EXPECT_TRUE(missing.body.at("description").is_string());
  EXPECT_EQ(missing.body.at("details").at("path"), "/v0/subjects/99");
}

TEST(BangumiStandInTest, EpisodesArePagedWithinTheDescribedBounds) {
  // The type=0 filter drops the special, leaving 250 episodes. Offset 200 with limit 100 leaves
  // only the last 50.
  const Answered last = Answer(
      Raw("GET", "/v0/episodes?subject_id=1&type=0&limit=100&offset=200"));
  EXPECT_EQ(last.status, 200);
  EXPECT_EQ(last.body.at("total"), 250);
  EXPECT_EQ(last.body.at("limit"), 100);
  EXPECT_EQ(last.body.at("offset"), 200);
  ASSERT_EQ(last.body.at("data").size(), 50u);
  const Json& odd = last.body.at("data")[0];  // the 201st
  EXPECT_EQ(odd.at("sort"), 201);
  EXPECT_TRUE(odd.at("sort").is_number_integer());
  EXPECT_FALSE(odd.contains("ep"));
  EXPECT_EQ(odd.at("airdate"), "2013-04-07");
  EXPECT_EQ(odd.at("subject_id"), 1);
  EXPECT_EQ(last.body.at("data")[1].at("ep"), 202);

  // Without a type every episode counts; the default page is 100.
  const Answered any =
      Answer(Raw("GET", "/v0/episodes?subject_id=1&offset=250"));
  // Without a type the special counts, giving 251. Offset 250 leaves just the special, whose sort
  // 12.5 stays fractional.
  EXPECT_EQ(any.body.at("total"), 251);
  EXPECT_EQ(any.body.at("limit"), 100);
  ASSERT_EQ(any.body.at("data").size(), 1u);
  EXPECT_EQ(any.body.at("data")[0].at("sort"), 12.5);

  // Limit 200 is accepted while 201 is refused in the table below, so 200 is the upper bound.
  EXPECT_EQ(Answer(Raw("GET", "/v0/episodes?subject_id=1&limit=200")).status,
            200);
  EXPECT_EQ(Answer(Raw("GET", "/v0/episodes?subject_id=99")).status, 404);
}

std::vector<long long> SubjectIds(const Json& data) {
  std::vector<long long> ids;
  for (const Json& item : data) {
    ids.push_back(item.at("subject_id").get<long long>());
  }
  return ids;
}

TEST(BangumiStandInTest,
     UserCollectionsArePagedByTypeAndLeaveOutTheUnloadable) {
  // Subject 99 is unknown to the stand-in: counted, but left off its page.
  const std::vector<testing::StandInUser> users = {
      {.username = "a b/c",
       .collection = {{.subjectId = 1, .epStatus = 7},
                      {.subjectId = 99},
                      {.subjectId = 2},
                      {.subjectId = 3, .subjectType = 6},
                      {.subjectId = 4, .subjectType = 1},
                      {.subjectId = 2, .type = 2},
                      {.subjectId = 1, .isPrivate = true}}}};
  // Subjects and quirks are fixed here, so only the target varies between these calls.
  const auto answer = [&users](const std::string& target) {
    return Parse(testing::AnswerBangumiRequest(Subjects(), {},
                                               Raw("GET", target), users));
  };
  // The username "a b/c" is percent-encoded, with %20 for the space and %2F for the slash. It must
  // be decoded as a single path segment, not split at the slash.
  const std::string path = "/v0/users/a%20b%2Fc/collections";
  // Subject type 2 and collection type 3 match entries 1, 99 and 2, so the total is 3. The private
  // entry and the type-2 entry drop out. The first page of two holds 1 and 99, and 99 is left off,
  // so only 1 is shown.
  const Answered first = answer(path + "?subject_type=2&type=3&limit=2");
  EXPECT_EQ(first.status, 200);
  EXPECT_EQ(first.body.at("total"), 3);
  EXPECT_EQ(first.body.at("limit"), 2);
  EXPECT_THAT(SubjectIds(first.body.at("data")), ElementsAre(1));
  const Json& item = first.body.at("data")[0];
  EXPECT_EQ(item.at("ep_status"), 7);
  EXPECT_EQ(item.at("subject").at("name_cn"), "进击的巨人");
  for (const char* key : {"subject_id", "subject_type", "rate", "type", "tags",
                          "ep_status", "vol_status", "updated_at", "private"}) {
    EXPECT_TRUE(item.contains(key)) << key;
  }
  // Offset 2 reaches the third match, subject 2.
  EXPECT_THAT(
      SubjectIds(answer(path + "?subject_type=2&type=3&limit=2&offset=2")
                     .body.at("data")),
      ElementsAre(2));
  EXPECT_THAT(SubjectIds(answer(path + "?subject_type=6").body.at("data")),
              ElementsAre(3));
  // With no filter, the private entry is still left out because no token was sent, and so is 99.
  // That leaves 1, 2, 3, 4, 2 in collection order, and the default page is 30.
  EXPECT_THAT(SubjectIds(answer(path).body.at("data")),
              ElementsAre(1, 2, 3, 4, 2));
  EXPECT_EQ(answer(path).body.at("limit"), 30);

  EXPECT_EQ(answer("/v0/users/nobody/collections").status, 404);
  // Collection pages stop at 50, lower than the episode limit of 200.
  EXPECT_EQ(answer(path + "?limit=51").status, 400);
  EXPECT_EQ(answer(path + "?subject_type=7").status, 400);
}

TEST(BangumiStandInTest, RequestsTheDescriptionDoesNotAllow) {
  struct Refused {
    std::string raw;
    int status;
  };
  // Each case pairs a raw request with the status expected for it. 400 means the request broke a
  // rule: a bound, a missing field, a wrong type or content type, a non-positive or non-numeric
  // id. 405 means the path exists but the method is wrong. 404 means an unknown path.
  const std::vector<Refused> refused = {
      {Raw("GET", "/v0/episodes?subject_id=1&limit=201"), 400},
      {Raw("GET", "/v0/episodes?subject_id=1&limit=0"), 400},
      {Raw("GET", "/v0/episodes?subject_id=1&offset=-1"), 400},
      {Raw("GET", "/v0/episodes?subject_id=1&type=7"), 400},
      {Raw("GET", "/v0/episodes?type=0"), 400},
      {Raw("GET", "/v0/subjects/abc"), 400},
      {Raw("GET", "/v0/subjects/0"), 400},
      {Raw("POST", "/v0/search/subjects", R"({"keyword":"x"})", "text/plain"),
       400},
      {Raw("POST", "/v0/search/subjects", R"({"filter":{}})"), 400},
      {Raw("POST", "/v0/search/subjects", R"({"keyword":1})"), 400},
      {Raw("POST", "/v0/search/subjects",
           R"({"keyword":"x","filter":{"type":"2"}})"),
       400},
      {Raw("POST", "/v0/search/subjects", "not json"), 400},
      {Raw("GET", "/v0/search/subjects"), 405},
      {Raw("POST", "/v0/episodes?subject_id=1", "{}"), 405},
      {Raw("GET", "/v0/characters/1"), 404},
  };
  for (const Refused& request : refused) {
    // The request line labels any failure, so a failing case can be told apart in the loop.
    SCOPED_TRACE(testing::RequestLine(request.raw));
    const Answered answered = Answer(request.raw);
    EXPECT_EQ(answered.status, request.status);
    // Refusals keep the error shape, title plus description, whatever the status.
    EXPECT_TRUE(answered.body.at("title").is_string());
    EXPECT_TRUE(answered.body.at("description").is_string());
  }
}

TEST(BangumiStandInTest, EveryRequestCanBeGivenOneStatus) {
  for (const std::string& raw :
       {Raw("GET", "/v0/subjects/1"),
        Raw("POST", "/v0/search/subjects", R"({"keyword":"x"})")}) {
    // everyStatus replaces even answers that would succeed, and the title follows the status.
    const Answered answered = Answer(raw, {.everyStatus = 429});
    EXPECT_EQ(answered.status, 429);
    EXPECT_EQ(answered.body.at("title"), "Too Many Requests");
  }
}

TEST(BangumiStandInTest, RecordsWhatItWasSent) {
  testing::BangumiStandIn standIn(Subjects());
  const ByteResponse response =
      FetchBytes({.url = standIn.Base() + "/v0/search/subjects?limit=10",
                  .method = "POST",
                  .body = R"({"keyword":"第二季"})",
                  .headerLines = {"Content-Type: application/json"},
                  .userAgent = "tvcheck/test"});
  EXPECT_EQ(response.httpStatus, 200);
  EXPECT_THAT(Ids(Json::parse(response.body).at("data")), ElementsAre(2));
  ASSERT_EQ(standIn.RequestCount(), 1);
  const testing::StandInRequest request = standIn.Requests()[0];
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.target, "/v0/search/subjects?limit=10");
  EXPECT_EQ(request.path, "/v0/search/subjects");
  EXPECT_EQ(request.Query("limit"), "10");
  // An absent query parameter reads as nullopt, not as an empty string.
  EXPECT_EQ(request.Query("offset"), std::nullopt);
  // The header was sent as User-Agent, yet the lower-case name finds it, so the lookup ignores
  // case.
  EXPECT_EQ(request.Header("user-agent"), "tvcheck/test");
  EXPECT_EQ(request.body, R"({"keyword":"第二季"})");
}

// The logged-in user's side, as the description has it: a token no user
// holds is refused, private entries are the owner's alone, a collection's
// single subject is 404 when not collected, and the writes need the token,
// collect (202) and mark episodes (204, ep_status counted again).
TEST(BangumiStandInTest, TokensPrivateEntriesAndWrites) {
  // The vector is not const because requests write into it, appending collections, adding watched
  // episodes and recounting epStatus, as checked below.
  std::vector<testing::StandInUser> users = {
      {.username = "sai",
       .collection = {{.subjectId = 1, .epStatus = 2, .isPrivate = true}},
       .token = "t1"}};
  const auto with = [](std::string raw, const std::string& token) {
    // The Authorization line goes straight after the request line, that is, after the first CRLF.
    return raw.insert(raw.find("\r\n") + 2,
                      "Authorization: Bearer " + token + "\r\n");
  };
  const auto answer = [&users](const std::string& raw) {
    return testing::AnswerAndRecordBangumiRequest(Subjects(), {}, raw, users);
  };
  const auto status = [](const std::string& response) {
    return std::stoi(response.substr(9, 3));
  };
  // A token that no user holds is refused with 401, even on a route that needs no token.
  EXPECT_EQ(status(answer(with(Raw("GET", "/v0/subjects/1"), "nobody"))), 401);
  // Without the owner's token, the private entry is hidden: the single subject is 404 and the
  // listing total is 0.
  EXPECT_EQ(status(answer(Raw("GET", "/v0/users/sai/collections/1"))), 404);
  EXPECT_EQ(
      Parse(answer(Raw("GET", "/v0/users/sai/collections"))).body.at("total"),
      0);
  const Answered own =
      Parse(answer(with(Raw("GET", "/v0/users/sai/collections/1"), "t1")));
  EXPECT_EQ(own.status, 200);
  EXPECT_EQ(own.body.at("private"), true);
  EXPECT_EQ(own.body.at("ep_status"), 2);

  EXPECT_EQ(
      status(answer(Raw("POST", "/v0/users/-/collections/2", R"({"type":3})"))),
      401);
  // Collecting returns 202 and appends subject 2 after the existing entry.
  const std::string collected = answer(
      with(Raw("POST", "/v0/users/-/collections/2", R"({"type":3})"), "t1"));
  EXPECT_THAT(collected, StartsWith("HTTP/1.1 202 "));
  ASSERT_EQ(users[0].collection.size(), 2u);
  EXPECT_EQ(users[0].collection[1].subjectId, 2);

  // Episodes 1 and 2 were counted as watched; 5 and the special join them.
  const std::string marked =
      answer(with(Raw("PATCH", "/v0/users/-/collections/1/episodes",
                      R"({"episode_id":[5,900],"type":2})"),
                  "t1"));
  EXPECT_THAT(marked, StartsWith("HTTP/1.1 204 "));
  EXPECT_THAT(users[0].watched.at(1), ElementsAre(1, 2, 5, 900));
  EXPECT_EQ(users[0].collection[0].epStatus, 3);
  // An episode id the subject does not have is refused.
  EXPECT_EQ(
      status(answer(with(Raw("PATCH", "/v0/users/-/collections/1/episodes",
                             R"({"episode_id":[77777],"type":2})"),
                         "t1"))),
      400);
  // Refused where the list is empty and subject 3 is not in this user's collection.
  EXPECT_EQ(
      status(answer(with(Raw("PATCH", "/v0/users/-/collections/3/episodes",
                             R"({"episode_id":[],"type":2})"),
                         "t1"))),
      400);
}

// The helper program on a fixture file.
class BangumiProgramTest : public testing::HelperProgramTest {
 protected:
  void SetUp() override {
    // The base SetUp creates dir_ first, and the fixture path lives inside it.
    HelperProgramTest::SetUp();
    fixture_ = dir_ / "bangumi.json";
  }

  // Starts the program and takes the port it prints.
  void Serve(std::vector<std::string> args) {
    Start(TVCHECK_TEST_BANGUMI_SERVER, std::move(args));
    // The program's first output line is its port. An empty line means nothing was printed within
    // NextLine's ten-second wait.
    const std::string port = NextLine();
    ASSERT_FALSE(port.empty()) << "no port printed";
    base_ = "http://127.0.0.1:" + port;
  }

  ByteResponse Get(const std::string& target) {
    ByteRequest request;
    request.url = base_ + target;
    request.userAgent = "tvcheck/test";
    return FetchBytes(request);
  }

  std::filesystem::path fixture_;
  std::string base_;
};

// There is no total_episodes here, so the served value is the number of episodes listed, 2.
// Episode 2 has no ep.
constexpr char kFixture[] = R"({"subjects": [
  {"id": 8, "type": 2, "name": "コードギアス", "name_cn": "叛逆的鲁路修",
   "eps": 25, "episodes": [
     {"id": 1, "type": 0, "sort": 1, "ep": 1, "airdate": "2006-10-05"},
     {"id": 2, "type": 0, "sort": 2, "airdate": "2006-10-12"}]}]})";

TEST_F(BangumiProgramTest, ServesTheFixtureAsItIsAtEachRequest) {
  WriteFile(fixture_, kFixture);
  Serve({fixture_.string()});

  const Json subject = Json::parse(Get("/v0/subjects/8").body);
  EXPECT_EQ(subject.at("name_cn"), "叛逆的鲁路修");
  EXPECT_EQ(subject.at("eps"), 25);
  EXPECT_EQ(subject.at("total_episodes"), 2);  // the episodes listed
  // After the port, the program prints each request target as one line.
  EXPECT_EQ(NextLine(), "/v0/subjects/8");

  const Json episodes =
      Json::parse(Get("/v0/episodes?subject_id=8&type=0").body);
  EXPECT_EQ(episodes.at("total"), 2);
  EXPECT_EQ(episodes.at("data")[1].at("airdate"), "2006-10-12");
  EXPECT_EQ(NextLine(), "/v0/episodes?subject_id=8&type=0");

  // The file is read again at each request, so rewriting it changes the next answer without a
  // restart.
  WriteFile(fixture_, R"({"subjects": [{"id": 8, "name_cn": "改名"}]})");
  EXPECT_EQ(Json::parse(Get("/v0/subjects/8").body).at("name_cn"), "改名");
  EXPECT_EQ(NextLine(), "/v0/subjects/8");

  WriteFile(fixture_, R"({"subjects": [{"name_cn": "no id"}]})");
  // An entry without an id is answered with 500 and an error body, and the program keeps running.
  const ByteResponse broken = Get("/v0/subjects/8");
  EXPECT_EQ(broken.httpStatus, 500);
  EXPECT_EQ(Json::parse(broken.body).at("title"), "Internal Server Error");
}

TEST_F(BangumiProgramTest, ServesTheCollectionsOfTheFixturesUsers) {
  WriteFile(fixture_, R"({"subjects": [{"id": 8, "name_cn": "叛逆的鲁路修"}],
    "users": [{"username": "sai", "collection": [
      {"subject_id": 8, "ep_status": 5}, {"subject_id": 9, "type": 2}]}]})");
  Serve({fixture_.string()});
  // The type=3 filter drops the type-2 entry for subject 9, leaving a total of 1.
  const Json page = Json::parse(Get("/v0/users/sai/collections?type=3").body);
  EXPECT_EQ(page.at("total"), 1);
  EXPECT_EQ(page.at("data")[0].at("ep_status"), 5);
  EXPECT_EQ(page.at("data")[0].at("subject").at("name_cn"), "叛逆的鲁路修");
  EXPECT_EQ(Get("/v0/users/kai/collections").httpStatus, 404);

  WriteFile(fixture_, R"({"subjects": [], "users": [{"username": "sai",
    "collection": [{"ep_status": 1}]}]})");
  // A collection entry without subject_id cannot be served, so the answer is 500.
  EXPECT_EQ(Get("/v0/users/sai/collections").httpStatus, 500);
}

TEST_F(BangumiProgramTest, ServesOnTheGivenPort) {
  WriteFile(fixture_, kFixture);
  const int port = testing::FreeLoopbackPort();
  // The second argument fixes the port, and the first printed line echoes it.
  Serve({fixture_.string(), std::to_string(port)});
  EXPECT_EQ(base_, "http://127.0.0.1:" + std::to_string(port));
  EXPECT_EQ(Get("/v0/subjects/8").httpStatus, 200);
}

TEST_F(BangumiProgramTest, RefusesWrongArgumentsAndAnUnreadableFixture) {
  Start(TVCHECK_TEST_BANGUMI_SERVER, {});
  // With no arguments the exit code is 2. With a missing or malformed fixture it is 1.
  EXPECT_EQ(ExitStatus(), 2);
  Start(TVCHECK_TEST_BANGUMI_SERVER, {(dir_ / "missing.json").string()});
  EXPECT_EQ(ExitStatus(), 1);
  WriteFile(fixture_, "[1, 2");
  Start(TVCHECK_TEST_BANGUMI_SERVER, {fixture_.string()});
  EXPECT_EQ(ExitStatus(), 1);
  // The program has already exited, so the pipe is at end of file and NextLine returns "" at once:
  // no port was printed.
  EXPECT_EQ(NextLine(), "");
}

}  // namespace
}  // namespace tvcheck
