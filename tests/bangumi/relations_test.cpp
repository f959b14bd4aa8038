// A subject's relations: the described answer and the live server's shape
// read, every departure in a field used said with its place, the sequel
// picked by relation and type, and the request made under the session's
// rules against the loopback stand-in, failures included.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "bangumi/sequel.h"
#include "tests/support/bangumi_stand_in.h"

namespace tvcheck::bangumi {
namespace {

using testing::BangumiStandIn;
using ::testing::ElementsAre;
using testing::StandInRelation;
using testing::StandInSubject;

// Each relations request is expected to carry this exact User-Agent.
constexpr char kAgent[] = "tvcheck/1.0 (test)";

// The order and shape the live server writes (its SubjectRelatedSubject:
// images, name, name_cn, relation, type, id), with a book and a 续集 of a
// type that is no series.
constexpr char kLiveShape[] = R"([
  {"images": {"small": "https://lain.bgm.tv/r/200/pic/cover/l/c2/0a/1.jpg",
              "grid": "", "large": "", "medium": "", "common": ""},
   "name": "進撃の巨人", "name_cn": "进击的巨人", "relation": "前传",
   "type": 2, "id": 55770},
  {"images": {"small": "", "grid": "", "large": "", "medium": "",
              "common": ""},
   "name": "進撃の巨人 Season 2", "name_cn": "", "relation": "续集",
   "type": 1, "id": 60000},
  {"images": {"small": "", "grid": "", "large": "", "medium": "",
              "common": ""},
   "name": "進撃の巨人 Season 3", "name_cn": "进击的巨人 第三季",
   "relation": "续集", "type": 2, "id": 9007199254740991}
])";

// The three entries come back in the server's order. They include a book and an empty name_cn, and
// the last id, 9007199254740991, reads as given.
TEST(ReadRelatedSubjectsTest, ReadsTheLiveShapeInOrder) {
  const auto read = ReadRelatedSubjects(kLiveShape);
  ASSERT_TRUE(read.value.has_value()) << read.error;
  EXPECT_THAT(
      *read.value,
      ElementsAre(
          RelatedSubject{{55770, 2, "進撃の巨人", "进击的巨人"}, "前传"},
          RelatedSubject{{60000, 1, "進撃の巨人 Season 2", ""}, "续集"},
          RelatedSubject{
              {9007199254740991, 2, "進撃の巨人 Season 3", "进击的巨人 第三季"},
              "续集"}));
}

// No relations is an empty, successful read, not a failure.
TEST(ReadRelatedSubjectsTest, NoRelationsIsAnEmptyArray) {
  const auto read = ReadRelatedSubjects("[]");
  ASSERT_TRUE(read.value.has_value()) << read.error;
  EXPECT_TRUE(read.value->empty());
}

// Each field used is required as the description requires it; images and
// any other field may be anything.
TEST(ReadRelatedSubjectsTest, DeparturesAreSaidWithTheirPlace) {
  // A valid element placed before a bad one, so the error must point at index 1 rather than 0.
  const std::string good =
      R"({"id":8,"type":2,"name":"n","name_cn":"c","relation":"续集"})";
  // Each error gives its place: "answer" for the top level, "[i]" for an element, and "[i].field"
  // for a field, followed by what was expected and what was found.
  const struct {
    std::string json;
    std::string error;
  } kCases[] = {
      {"", "not JSON"},
      {R"({"data":[]})", "answer: expected an array, got object"},
      {"[" + good + ",3]", "[1]: expected an object, got number"},
      {R"([{"type":2,"name":"n","name_cn":"c","relation":"续集"}])",
       "[0].id: expected an integer, got nothing"},
      {R"([{"id":"8","type":2,"name":"n","name_cn":"c","relation":"续集"}])",
       "[0].id: expected an integer, got string"},
      {R"([{"id":0,"type":2,"name":"n","name_cn":"c","relation":"续集"}])",
       "[0].id: 0 is not a subject id"},
      {R"([{"id":9007199254740992,"type":2,"name":"n","name_cn":"c",)"
       R"("relation":"续集"}])",
       "[0].id: 9007199254740992 is not a subject id"},
      {R"([{"id":8,"type":null,"name":"n","name_cn":"c","relation":"续集"}])",
       "[0].type: expected an integer, got null"},
      {R"([{"id":8,"type":2.5,"name":"n","name_cn":"c","relation":"续集"}])",
       "[0].type: expected an integer, got number"},
      {R"([{"id":8,"type":2,"name":null,"name_cn":"c","relation":"续集"}])",
       "[0].name: expected a string, got null"},
      {R"([{"id":8,"type":2,"name":"n","relation":"续集"}])",
       "[0].name_cn: expected a string, got nothing"},
      {"[" + good + R"(,{"id":9,"type":2,"name":"n","name_cn":"c"}])",
       "[1].relation: expected a string, got nothing"},
      {R"([{"id":8,"type":2,"name":"n","name_cn":"c","relation":3}])",
       "[0].relation: expected a string, got number"},
  };
  // Every case must fail with exactly its message.
  for (const auto& [json, error] : kCases) {
    const auto read = ReadRelatedSubjects(json);
    EXPECT_FALSE(read.value.has_value()) << json;
    EXPECT_EQ(read.error, error) << json;
  }
  // Type 6 with a null images field and an unknown extra field still reads, because only the used
  // fields are checked.
  const auto images = ReadRelatedSubjects(
      R"([{"id":8,"type":6,"name":"n","name_cn":"","relation":"续集",)"
      R"("images":null,"extra":[1]}])");
  EXPECT_TRUE(images.value.has_value()) << images.error;
}

// Builds a related subject with placeholder names, so each case varies only id, type, relation or
// a blanked name.
RelatedSubject Related(long long id, int type, std::string relation,
                       std::string name = "n", std::string nameCn = "c") {
  return {{.id = id,
           .type = type,
           .name = std::move(name),
           .nameCn = std::move(nameCn)},
          std::move(relation)};
}

// The first entry in order whose relation is exactly 续集 and whose type is 2 or 6 is picked,
// provided it has a name or a name_cn. Types 1, 3 and 4, extra characters in the relation, and two
// empty names all skip an entry.
TEST(PickSequelTest, TheFirstSequelThatIsASeries) {
  const struct {
    std::vector<RelatedSubject> related;
    long long picked;  // 0: none
  } kCases[] = {
      {{}, 0},
      {{Related(1, 2, "前传"), Related(2, 2, "番外篇"),
        Related(3, 2, "总集篇")},
       0},
      {{Related(1, 2, "前传"), Related(2, 2, "续集"), Related(3, 2, "续集")},
       2},
      {{Related(1, 6, "续集"), Related(2, 2, "续集")}, 1},
      // A book, a game or music is not a series to follow.
      {{Related(1, 1, "续集"), Related(2, 4, "续集"), Related(3, 3, "续集")},
       0},
      {{Related(1, 1, "续集"), Related(2, 2, "续集")}, 2},
      // Only the exact relation: a relation that merely holds the word is
      // another one.
      {{Related(1, 2, "续集 "), Related(2, 2, "前传、续集")}, 0},
      // Nothing to list it by.
      {{Related(1, 2, "续集", "", ""), Related(2, 2, "续集", "", "名")}, 2},
      {{Related(1, 2, "续集", "Name", "")}, 1},
  };
  // The row index goes into the failure message, since the cases have no names.
  int row = 0;
  for (const auto& [related, picked] : kCases) {
    const RelatedSubject* sequel = PickSequel(related);
    EXPECT_EQ(sequel == nullptr ? 0 : sequel->subject.id, picked)
        << "row " << row;
    ++row;
  }
}

Settings For(const BangumiStandIn& standIn) {
  return {.base = standIn.Base(), .userAgent = kAgent, .today = "2026-12-13"};
}

std::vector<StandInSubject> Seasons() {
  return {{.id = 10,
           .name = "S1",
           .nameCn = "第一季",
           .eps = 12,
           .relations = {{11, "续集"}, {12, "前传"}}},
          {.id = 11, .name = "S2", .nameCn = "第二季", .eps = 12},
          {.id = 12, .type = 6, .name = "Origin", .nameCn = "", .eps = 1},
          {.id = 13,
           .name = "Side",
           .nameCn = "",
           .eps = 1,
           .relations = {{12, "前传"}, {99, "续集"}}}};
}

TEST(FindSequelTest, AsksTheRelationsOnceWithTheAgent) {
  BangumiStandIn standIn(Seasons());
  const SequelLookUp found = FindSequel(10, For(standIn));
  EXPECT_EQ(found.asked.kind, LookUp::Kind::kFound);
  EXPECT_EQ(found.asked.requests, 1);
  ASSERT_TRUE(found.sequel.has_value());
  // The sequel is built from the relation entry alone: id, type and names, with no eps.
  EXPECT_EQ(*found.sequel,
            (Subject{.id = 11, .type = 2, .name = "S2", .nameCn = "第二季"}));
  // Finding a sequel takes exactly one request, to the relations path, with JSON asked for.
  ASSERT_EQ(standIn.Requests().size(), 1u);
  const testing::StandInRequest request = standIn.Requests()[0];
  EXPECT_EQ(request.method + " " + request.target,
            "GET /v0/subjects/10/subjects");
  EXPECT_EQ(request.Header("User-Agent"), kAgent);
  EXPECT_EQ(request.Header("Accept"), "application/json");

  // Only other relations (and one to a subject the stand-in lacks): read,
  // and no sequel.
  const SequelLookUp none = FindSequel(13, For(standIn));
  // Reading 13's relations succeeds, yet no sequel comes out.
  EXPECT_EQ(none.asked.kind, LookUp::Kind::kFound);
  EXPECT_FALSE(none.sequel.has_value());
}

TEST(FindSequelTest, FailuresSayWhy) {
  BangumiStandIn standIn(Seasons());
  // Only the relations request answers 503. It comes back as an HTTP failure with that status.
  standIn.SetQuirks({.relationsStatus = 503});
  const SequelLookUp busy = FindSequel(10, For(standIn));
  EXPECT_EQ(busy.asked.kind, LookUp::Kind::kFailed);
  EXPECT_EQ(busy.asked.failure, LookUp::Failure::kHttpError);
  EXPECT_EQ(busy.asked.httpStatus, 503);
  EXPECT_FALSE(busy.sequel.has_value());

  // The subject was just read: its absence is no answer either.
  standIn.SetQuirks({});
  // Unlike a pinned look-up, where a missing subject is unknown, a 404 here is a failure that
  // carries the status.
  const SequelLookUp gone = FindSequel(77, For(standIn));
  EXPECT_EQ(gone.asked.kind, LookUp::Kind::kFailed);
  EXPECT_EQ(gone.asked.httpStatus, 404);

  // An object where an array belongs makes the answer unreadable. The reason names the request and
  // the path "answer".
  standIn.SetQuirks({.relationsBodies = {{10, R"({"data":[]})"}}});
  const SequelLookUp odd = FindSequel(10, For(standIn));
  EXPECT_EQ(odd.asked.kind, LookUp::Kind::kFailed);
  EXPECT_EQ(odd.asked.failure, LookUp::Failure::kUnreadable);
  EXPECT_EQ(odd.asked.reason,
            "unexpected answer to GET /v0/subjects/10/subjects: answer: "
            "expected an array, got object");

  // Nothing listens on a free loopback port, so no answer arrives.
  const Settings nowhere{
      .base = "http://127.0.0.1:" + std::to_string(testing::FreeLoopbackPort()),
      .userAgent = kAgent,
      .today = "2026-12-13"};
  const SequelLookUp unreachable = FindSequel(10, nowhere);
  EXPECT_EQ(unreachable.asked.kind, LookUp::Kind::kFailed);
  EXPECT_EQ(unreachable.asked.failure, LookUp::Failure::kNoAnswer);
}

// A busy server that names a near time is asked once more then, as every
// Bangumi request is.
TEST(FindSequelTest, ABusyAnswerWithRetryAfterIsAskedOnceMore) {
  BangumiStandIn standIn(Seasons());
  // The first answer is busy and says to retry after 2 seconds. The injected sleep records the
  // wait instead of pausing, and the second request succeeds, which makes two requests.
  standIn.SetQuirks({.busyFirst = 1, .retryAfter = "2"});
  std::vector<std::chrono::seconds> waits;
  Settings settings = For(standIn);
  // Replaces the real wait, so the test runs without delay and can check how long the look-up
  // would have waited.
  settings.sleep = [&waits](std::chrono::seconds wait) {
    waits.push_back(wait);
  };
  const SequelLookUp found = FindSequel(10, settings);
  EXPECT_EQ(found.asked.kind, LookUp::Kind::kFound);
  EXPECT_EQ(found.asked.requests, 2);
  EXPECT_THAT(waits, ElementsAre(std::chrono::seconds(2)));
  ASSERT_TRUE(found.sequel.has_value());
  EXPECT_EQ(found.sequel->id, 11);

  // Two busy answers in a row. Only one retry is made, so the second 429 is final, still after two
  // requests.
  standIn.SetQuirks({.busyFirst = 2, .retryAfter = "1"});
  const SequelLookUp twice = FindSequel(10, settings);
  EXPECT_EQ(twice.asked.kind, LookUp::Kind::kFailed);
  EXPECT_EQ(twice.asked.httpStatus, 429);
  EXPECT_EQ(twice.asked.requests, 2);
}

}  // namespace
}  // namespace tvcheck::bangumi
