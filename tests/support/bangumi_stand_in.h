// A stand-in for the Bangumi API on a loopback port, written from the API's
// description: subject search, one subject, its relations and paged
// episodes, answered in the described JSON shapes, a user's collection too
// (paged results with total, limit, offset and data; error bodies with title,
// description and details). Every request is recorded. Connections are kept for
// the client's next request, as the real server keeps them, each served on a
// thread of its own, and counted. The answering itself is a function of the
// subjects and the request, shared with the helper program
// tvcheck_test_bangumi_server.
#ifndef TVCHECK_TESTS_SUPPORT_BANGUMI_STAND_IN_H_
#define TVCHECK_TESTS_SUPPORT_BANGUMI_STAND_IN_H_

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/loopback_server.h"

namespace tvcheck::testing {

// An episode, with the fields of the API's Episode. Every member has an
// initializer, so that designated initializers may leave any out.
struct StandInEpisode {
  long long id = 0;
  int type = 0;  // 0 main, 1 special, 2 OP, 3 ED, 4 trailer, 5 MAD, 6 other
  std::string name{};
  std::string nameCn{};
  double sort = 0;
  std::optional<double> ep{};  // left out of the JSON when not set
  std::string airdate{};       // "YYYY-MM-DD" or ""
  int comment = 0;
  std::string duration{};
  std::string desc{};
  int disc = 0;
  int durationSeconds = 0;
};

// A subject's relation to another subject of the stand-in, named as the
// site names relations ("续集", "前传", "番外篇", ...).
struct StandInRelation {
  long long subjectId = 0;
  std::string relation{};
};

// A subject, with the fields of the API's Subject that a stand-in can hold
// (images, rating, collection and tags are answered empty); every member
// has an initializer.
struct StandInSubject {
  long long id = 0;
  int type = 2;  // 1 book, 2 anime, 3 music, 4 game, 6 live action
  std::string name{};
  std::string nameCn{};
  std::string summary{};
  std::string date{};  // "YYYY-MM-DD" or ""
  std::string platform = "TV";
  int eps = 0;
  int totalEpisodes = 0;
  std::vector<StandInEpisode> episodes{};
  // Answered as the infobox's 别名, and found by the search like a name.
  std::vector<std::string> aliases{};
  // GET /v0/subjects/ID/subjects, in this order.
  std::vector<StandInRelation> relations{};
};

// One subject in a user's collection, with the fields of the API's
// UserSubjectCollection that a stand-in can hold. A subject the stand-in
// does not have is counted in the total but left out of its page, as the
// live server leaves out subjects it cannot load.
struct StandInCollected {
  long long subjectId = 0;
  int subjectType = 2;     // the subject's type, for subject_type
  int type = 3;            // 1 wish, 2 collect, 3 doing, 4 on hold, 5 dropped
  int epStatus = 0;        // episodes marked watched
  bool isPrivate = false;  // never answered without the user's token
};

// A user and the collection GET /v0/users/{username}/collections pages
// (private entries only to the user's own token); GET /v0/me answers the
// user whose token a request carries ("Authorization: Bearer TOKEN"), and
// 401 for any other.
struct StandInUser {
  std::string username{};
  std::vector<StandInCollected> collection{};
  std::string nickname{};
  std::string token{};  // "": no token is this user's
  // The episodes marked 看过, by subject. A subject's first mark starts from
  // the first ep_status main episodes, which the count says were watched.
  std::map<long long, std::set<long long>> watched{};
};

// How the stand-in departs from answering plainly, for tests of a client.
struct StandInQuirks {
  // Not 0: every request is answered with this status and an error body.
  int everyStatus = 0;
  // Set: every episode page claims this total instead of the true one.
  std::optional<long long> episodeTotal{};
  // Every episode page and collection page is the first, whatever offset
  // was asked for.
  bool ignoreOffset = false;
  // Set: every search is answered with this body (a recorded answer, say).
  std::optional<std::string> searchBody{};
  // Merged subjects: GET /v0/subjects/FIRST answers 302 to the second's
  // address, as the live server does.
  std::map<long long, long long> merged{};
  // Bodies of GET /v0/subjects/ID to answer as they are (recorded ones).
  std::map<long long, std::string> subjectBodies{};
  // Episode pages of a subject cut from this body of every episode of it
  // (a recorded answer): filtered by type and paged, each episode's JSON
  // kept as it is.
  std::map<long long, std::string> episodeBodies{};
  // Set: GET /v0/episodes answers this status (with an error body) while
  // searches and subjects are answered.
  int episodeStatus = 0;
  // The first busyFirst requests from now on are answered 429 with this
  // Retry-After value ("" for none), then the stand-in answers as usual.
  int busyFirst = 0;
  std::string retryAfter{};
  // Set: every collection page claims this total instead of the true one.
  std::optional<long long> collectionTotal{};
  // Set: GET /v0/subjects/ID/subjects answers this status (with an error
  // body) while everything else is answered.
  int relationsStatus = 0;
  // Bodies of GET /v0/subjects/ID/subjects to answer as they are.
  std::map<long long, std::string> relationsBodies{};
};

// A day written as the API writes air dates: "YYYY-MM-DD".
std::string DateText(std::chrono::sys_days day);

// A subject with count main episodes numbered from 1 (ids id * 10000 + n),
// the first airing on first and one more every step.
StandInSubject StandInSeries(long long id, std::string nameCn, std::string name,
                             int eps, int count, std::chrono::sys_days first,
                             std::chrono::days step = std::chrono::days(7));

// One request as the stand-in read it.
struct StandInRequest {
  std::string method;
  std::string target;  // "/v0/episodes?subject_id=8&type=0"
  std::string path;    // the target up to "?"
  std::vector<std::string> headerLines;
  std::string body;
  std::string raw;  // the bytes as they arrived

  // The value of the first header line with the name (case ignored), or ""
  // when there is none.
  std::string Header(std::string_view name) const;
  // The percent-decoded value of the query parameter, when present.
  std::optional<std::string> Query(std::string_view name) const;
};

StandInRequest ParseStandInRequest(std::string_view rawRequest);

// The body of GET /v0/subjects/ID/subjects for the subject: the described
// array of SubjectRelation (id, type, name, name_cn, images, relation), one
// for each of its relations, in order; a relation to a subject the stand-in
// does not have is left out, as there is nothing to describe it by.
std::string RelatedSubjectsJson(const std::vector<StandInSubject>& subjects,
                                const StandInSubject& subject);

// The whole HTTP response the stand-in gives to the raw request; users
// answer the collections path, every other user is unknown (404). A request
// whose Authorization line holds no user's token is refused (401).
std::string AnswerBangumiRequest(const std::vector<StandInSubject>& subjects,
                                 const StandInQuirks& quirks,
                                 std::string_view rawRequest,
                                 const std::vector<StandInUser>& users = {});
// The same, and the logged-in user's writes change users: a subject
// collected (POST /v0/users/-/collections/ID), episodes marked watched
// (PATCH /v0/users/-/collections/ID/episodes).
std::string AnswerAndRecordBangumiRequest(
    const std::vector<StandInSubject>& subjects, const StandInQuirks& quirks,
    std::string_view rawRequest, std::vector<StandInUser>& users);

// Subjects and their episodes from a fixture, the API's field names in
// snake case: {"subjects": [{"id": 8, "type": 2, "name": "…", "name_cn":
// "…", "eps": 12, "total_episodes": 12, "date": "…", "episodes": [{"id": 1,
// "type": 0, "sort": 1, "ep": 1, "airdate": "2024-01-07", …}], "relations":
// [{"id": 9, "relation": "续集"}]}]}. Only ids are required (and each
// relation's name); total_episodes defaults to the number of episodes
// listed.
// Throws std::runtime_error saying what is wrong.
std::vector<StandInSubject> ReadBangumiFixture(std::string_view json);

// The users of a fixture, when it has any: {"users": [{"username": "…",
// "collection": [{"subject_id": 8, "subject_type": 2, "type": 3,
// "ep_status": 5, "private": false}]}]}. Only subject_id is required.
// Throws std::runtime_error saying what is wrong.
std::vector<StandInUser> ReadBangumiFixtureUsers(std::string_view json);

class BangumiStandIn {
 public:
  // Throws std::runtime_error when it cannot listen.
  explicit BangumiStandIn(std::vector<StandInSubject> subjects = {},
                          LoopbackServerOptions options = {});
  ~BangumiStandIn();
  BangumiStandIn(const BangumiStandIn&) = delete;
  BangumiStandIn& operator=(const BangumiStandIn&) = delete;

  // While held, requests for episodes wait unanswered: a client is caught
  // in the middle of a look-up. Release answers them and every later one.
  void HoldEpisodes();
  void ReleaseEpisodes();
  // Waits until count episode requests are held; false after timeout.
  bool WaitForHeld(int count, std::chrono::milliseconds timeout) const;

  // Safe while the stand-in serves.
  void SetSubjects(std::vector<StandInSubject> subjects);
  void SetQuirks(StandInQuirks quirks);
  void SetUsers(std::vector<StandInUser> users);
  // The users as the requests so far have left them.
  std::vector<StandInUser> Users() const;

  int Port() const { return server_.Port(); }
  // "http://127.0.0.1:<port>", the base URL a client is given.
  std::string Base() const { return server_.Url(""); }

  // Every request read so far, in order; recorded before it is answered.
  std::vector<StandInRequest> Requests() const;
  int RequestCount() const { return server_.RequestCount(); }
  // Connections accepted so far.
  int Connections() const { return server_.Connections(); }

 private:
  void Answer(LoopbackServer& server, int fd);

  mutable std::mutex mutex_;
  mutable std::condition_variable holdChanged_;
  bool holding_ = false;
  int held_ = 0;
  std::vector<StandInSubject> subjects_;
  std::vector<StandInUser> users_;
  StandInQuirks quirks_;
  int busyAnswered_ = 0;  // of quirks_.busyFirst
  // Last, so that it stops before the subjects go.
  LoopbackServer server_;
};

}  // namespace tvcheck::testing

#endif  // TVCHECK_TESTS_SUPPORT_BANGUMI_STAND_IN_H_
