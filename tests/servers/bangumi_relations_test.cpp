// The stand-in's relations, GET /v0/subjects/ID/subjects: the described
// array of SubjectRelation, in the order the subject lists them, each
// related subject's fields as the stand-in holds it; its statuses and bodies
// as a test sets them; recorded like every request; and the helper program
// serving the relations of its fixture file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/servers/helper_program.h"
#include "tests/support/bangumi_stand_in.h"
#include "web/fetch_bytes.h"

namespace tvcheck {
namespace {

using testing::BangumiStandIn;
using testing::StandInSubject;
using Json = nlohmann::json;

ByteResponse Get(const std::string& base, const std::string& target) {
  ByteRequest request;
  request.url = base + target;
  request.userAgent = "tvcheck/test";
  return FetchBytes(request);
}

std::vector<StandInSubject> Subjects() {
  return {
      {.id = 1,
       .name = "進撃の巨人",
       .nameCn = "进击的巨人",
       .relations = {{4, "原作"}, {2, "续集"}, {99, "续集"}, {3, "衍生"}}},
      {.id = 2, .name = "進撃の巨人 Season 2", .nameCn = "进击的巨人 第二季"},
      {.id = 3, .type = 6, .name = "Attack", .nameCn = ""},
      {.id = 4, .type = 1, .name = "Manga", .nameCn = "进击的巨人 漫画"}};
}

TEST(BangumiRelationsStandInTest, AnswersTheDescribedArrayInOrder) {
  BangumiStandIn standIn(Subjects());
  const ByteResponse answer = Get(standIn.Base(), "/v0/subjects/1/subjects");
  EXPECT_EQ(answer.httpStatus, 200);
  const Json related = Json::parse(answer.body);
  ASSERT_TRUE(related.is_array());
  // The subject the stand-in lacks is left out.
  ASSERT_EQ(related.size(), 3u);
  EXPECT_EQ(related[0],
            Json::parse(R"({"images":{"small":"","grid":"","large":"",)"
                        R"("medium":"","common":""},"name":"Manga",)"
                        R"("name_cn":"进击的巨人 漫画","relation":"原作",)"
                        R"("type":1,"id":4})"));
  EXPECT_EQ(related[1].at("id"), 2);
  EXPECT_EQ(related[1].at("relation"), "续集");
  EXPECT_EQ(related[1].at("name_cn"), "进击的巨人 第二季");
  EXPECT_EQ(related[2].at("type"), 6);
  EXPECT_EQ(related[2].at("relation"), "衍生");

  // A subject without relations, and one the stand-in lacks.
  EXPECT_EQ(Get(standIn.Base(), "/v0/subjects/2/subjects").body, "[]");
  EXPECT_EQ(Get(standIn.Base(), "/v0/subjects/77/subjects").httpStatus, 404);
  EXPECT_EQ(Get(standIn.Base(), "/v0/subjects/x/subjects").httpStatus, 400);
  // The subject itself is still the subject.
  EXPECT_EQ(
      Json::parse(Get(standIn.Base(), "/v0/subjects/1").body).at("name_cn"),
      "进击的巨人");

  const std::vector<testing::StandInRequest> requests = standIn.Requests();
  ASSERT_EQ(requests.size(), 5u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].target, "/v0/subjects/1/subjects");
  EXPECT_EQ(requests[0].Header("User-Agent"), "tvcheck/test");
}

TEST(BangumiRelationsStandInTest, AStatusOrABodyAsATestSetsThem) {
  BangumiStandIn standIn(Subjects());
  standIn.SetQuirks({.relationsStatus = 503});
  const ByteResponse busy = Get(standIn.Base(), "/v0/subjects/1/subjects");
  EXPECT_EQ(busy.httpStatus, 503);
  EXPECT_EQ(Json::parse(busy.body).at("title"), "Service Unavailable");
  // Everything else is answered.
  EXPECT_EQ(Get(standIn.Base(), "/v0/subjects/1").httpStatus, 200);

  standIn.SetQuirks({.relationsBodies = {{1, "not json"}}});
  const ByteResponse odd = Get(standIn.Base(), "/v0/subjects/1/subjects");
  EXPECT_EQ(odd.httpStatus, 200);
  EXPECT_EQ(odd.body, "not json");
}

class BangumiRelationsProgramTest : public testing::HelperProgramTest {};

TEST_F(BangumiRelationsProgramTest, ServesTheRelationsOfTheFixture) {
  const std::filesystem::path fixture = dir_ / "bangumi.json";
  WriteFile(fixture, R"({"subjects": [
    {"id": 8, "name_cn": "第一季", "relations": [{"id": 9, "relation": "续集"}]},
    {"id": 9, "type": 6, "name": "S2", "name_cn": "第二季"}]})");
  Start(TVCHECK_TEST_BANGUMI_SERVER, {fixture.string()});
  const std::string port = NextLine();
  ASSERT_FALSE(port.empty()) << "no port printed";
  const std::string base = "http://127.0.0.1:" + port;

  const Json related = Json::parse(Get(base, "/v0/subjects/8/subjects").body);
  ASSERT_EQ(related.size(), 1u);
  EXPECT_EQ(related[0].at("id"), 9);
  EXPECT_EQ(related[0].at("type"), 6);
  EXPECT_EQ(related[0].at("name_cn"), "第二季");
  EXPECT_EQ(related[0].at("relation"), "续集");
  EXPECT_EQ(NextLine(), "/v0/subjects/8/subjects");

  // A relation without its name cannot be served.
  WriteFile(fixture, R"({"subjects": [{"id": 8, "relations": [{"id": 9}]}]})");
  EXPECT_EQ(Get(base, "/v0/subjects/8/subjects").httpStatus, 500);
}

}  // namespace
}  // namespace tvcheck
