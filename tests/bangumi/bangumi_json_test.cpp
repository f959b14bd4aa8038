// The API's JSON: the search body byte for byte, the paged answers read as
// described (defaults for total and data), fields tvcheck does not use
// absent or null without harm (a user's collection too), aliases from the
// infobox, and every departure in a field it uses reported with where it is.
#include "bangumi/bangumi_json.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace tvcheck::bangumi {
namespace {

using ::testing::ElementsAre;
using ::testing::Optional;

// The bodies are compared byte for byte, so key order, the absence of spaces and the fixed type
// filter [2,6] are all part of what is pinned down.
TEST(SearchRequestBodyTest, IsTheKeywordAndTheTypeFilterCompact) {
  EXPECT_EQ(SearchRequestBody("海贼王"),
            R"({"keyword":"海贼王","filter":{"type":[2,6]}})");
  // A double quote, a backslash and a line feed in the keyword come out as backslash escapes
  // inside the JSON string, the line feed as backslash-n.
  EXPECT_EQ(SearchRequestBody("a\"b\\c\n"),
            R"({"keyword":"a\"b\\c\n","filter":{"type":[2,6]}})");
  // Bytes that are not UTF-8 cannot go into JSON as they are.
  EXPECT_EQ(SearchRequestBody("x\xFFy"),
            "{\"keyword\":\"x\xEF\xBF\xBDy\",\"filter\":{\"type\":[2,6]}}");
}

// A search answer as the API gives it, with fields tvcheck does not read.
constexpr char kSearchPage[] = R"({
  "data": [
    {"date": "2013-04-07", "platform": "TV", "images": {"small": ""},
     "summary": "", "name": "進撃の巨人", "name_cn": "进击的巨人",
     "tags": [{"name": "漫画改", "count": 9}], "infobox": [],
     "rating": {"rank": 1, "total": 2, "count": {"1": 0}, "score": 8.1},
     "total_episodes": 27, "collection": {"on_hold": 1}, "id": 55770,
     "eps": 25, "meta_tags": [], "volumes": 0, "series": false,
     "locked": false, "nsfw": false, "type": 2},
    {"id": 18446744073, "type": 6, "name": "Live", "name_cn": "",
     "eps": 0, "total_episodes": 0}
  ],
  "total": 31, "limit": 10, "offset": 0
})";

// Every field kSearchPage adds beyond id, type, name, name_cn and eps is ignored. The second
// item's id, 18446744073, does not fit in 32 bits, so the brace-initialised Subject id must be a
// wider type for this to compile at all.
TEST(ReadSubjectPageTest, ReadsTheSubjectsAndTotal) {
  const JsonRead<SubjectPage> read = ReadSubjectPage(kSearchPage);
  ASSERT_TRUE(read.value.has_value()) << read.error;
  EXPECT_EQ(read.value->total, 31);
  // Both items end with an empty alias list: the first has an empty infobox array and the second
  // has none.
  EXPECT_THAT(read.value->subjects,
              ElementsAre(Subject{55770, 2, "進撃の巨人", "进击的巨人", 25, {}},
                          Subject{18446744073, 6, "Live", "", 0, {}}));
}

// Only limit is present. total falls back to 0 and subjects to an empty list, instead of the page
// being rejected.
TEST(ReadSubjectPageTest, TotalAndDataHaveTheirDefaults) {
  const JsonRead<SubjectPage> read = ReadSubjectPage(R"({"limit":10})");
  ASSERT_TRUE(read.value.has_value()) << read.error;
  EXPECT_EQ(read.value->total, 0);
  EXPECT_TRUE(read.value->subjects.empty());
}

// Extra fields such as nsfw and total_episodes are ignored, and the aliases stay empty without an
// infobox.
TEST(ReadSubjectTest, ReadsOneSubject) {
  const JsonRead<Subject> read = ReadSubject(
      R"({"id":8,"type":2,"name":"コードギアス","name_cn":"叛逆的鲁路修",)"
      R"("eps":25,"total_episodes":25,"nsfw":false})");
  // Optional matches only when the read succeeded, so a failure shows as an empty optional rather
  // than a crash.
  EXPECT_THAT(read.value,
              Optional(Subject{8, 2, "コードギアス", "叛逆的鲁路修", 25, {}}));
}

// Fields tvcheck does not use may be absent or null: the search answered
// without total_episodes for years, and images, tags or the infobox can be
// null on any subject.
TEST(ReadSubjectTest, FieldsItDoesNotUseMayBeAbsentOrNull) {
  // There are three shapes: type and total_episodes absent; every unread field null, type
  // included; and an infobox that is a string rather than an array. Each must read with type 0 and
  // no aliases.
  for (const char* json :
       {R"({"id":8,"name":"n","name_cn":"c","eps":3})",
        R"({"id":8,"type":null,"name":"n","name_cn":"c","eps":3,)"
        R"("total_episodes":null,"images":null,"infobox":null,"tags":null,)"
        R"("rating":null,"collection":null,"date":null})",
        R"({"id":8,"name":"n","name_cn":"c","eps":3,"infobox":"odd"})"}) {
    const JsonRead<Subject> read = ReadSubject(json);
    // Streaming the JSON and the error shows which of the three shapes failed.
    EXPECT_THAT(read.value, Optional(Subject{8, 0, "n", "c", 3, {}}))
        << json << ": " << read.error;
  }
}

// Aliases are gathered in infobox order from entries keyed 中文名 or 别名. A string value counts whole.
// In an array, an object's non-empty string v counts (FSF, Fate SF), and so does a bare string; an
// empty v and the number 3 are dropped. The 导演 entry, the keyless object and the bare 7 add
// nothing.
TEST(ReadSubjectTest, TakesAliasesFromTheInfobox) {
  const JsonRead<Subject> read = ReadSubject(R"({
    "id": 402128, "type": 2, "name": "Fate/strange Fake", "name_cn": "命运",
    "eps": 1, "infobox": [
      {"key": "中文名", "value": "命运-奇异赝品 黎明低语"},
      {"key": "别名", "value": [{"v": "FSF"}, {"k": "英文", "v": "Fate SF"},
                                {"v": ""}, {"v": 3}, "bare"]},
      {"key": "导演", "value": "someone"},
      {"key": "别名", "value": "另一个"},
      {"value": "no key"}, 7
    ]})");
  ASSERT_TRUE(read.value.has_value()) << read.error;
  EXPECT_THAT(read.value->aliases, ElementsAre("命运-奇异赝品 黎明低语", "FSF",
                                               "Fate SF", "bare", "另一个"));
}

// The episode reader needs only id, type, sort and airdate. ep may be null, sort may be 12.5 or
// written as 2.0, and an empty airdate is kept as an empty string. total is read as 250 although
// the page holds three items.
TEST(ReadEpisodePageTest, ReadsIdTypeSortAndAirdate) {
  const JsonRead<EpisodePage> read = ReadEpisodePage(R"({
    "data": [
      {"airdate": "2024-01-07", "name": "", "name_cn": "", "duration": "",
       "desc": "", "ep": 1, "sort": 1, "id": 10, "subject_id": 8,
       "comment": 3, "type": 0, "disc": 0, "duration_seconds": 1440},
      {"airdate": "", "sort": 12.5, "ep": null, "type": 0, "id": 11},
      {"airdate": "2024-02-01", "sort": 2.0, "type": 1, "id": 12}
    ],
    "total": 250, "limit": 100, "offset": 100
  })");
  // ASSERT stops before episodes is touched when the read failed, and streams the reader's error.
  ASSERT_TRUE(read.value.has_value()) << read.error;
  EXPECT_EQ(read.value->total, 250);
  const auto& episodes = read.value->episodes;
  ASSERT_EQ(episodes.size(), 3u);
  EXPECT_EQ(episodes[0].id, 10);
  EXPECT_EQ(episodes[0].type, 0);
  EXPECT_EQ(episodes[0].sort, 1);
  EXPECT_EQ(episodes[0].airdate, "2024-01-07");
  // Fractional sorts survive as doubles, so 12.5 compares exactly.
  EXPECT_EQ(episodes[1].sort, 12.5);
  EXPECT_EQ(episodes[1].airdate, "");
  EXPECT_EQ(episodes[2].type, 1);
}

// One collected subject as the API writes it, with its fields replaced or
// added by extra (a later key wins when parsed).
std::string Collected(const std::string& extra = "") {
  // extra is pasted just before the closing brace, so it must start with a comma. Because a later
  // duplicate key wins, it can replace ep_status or subject.
  return R"({"subject_id":8,"subject_type":2,"rate":0,"type":3,)"
         R"("comment":null,"tags":[],"ep_status":5,"vol_status":0,)"
         R"("updated_at":"2026-12-01T12:00:00+08:00","private":false,)"
         R"("subject":{"id":8,"type":2,"name":"コードギアス","name_cn":"叛逆的鲁路修",)"
         R"("short_summary":"","date":"2006-10-05","images":{},"volumes":0,)"
         R"("eps":25,"collection_total":0,"score":0,"rank":0,"tags":[]})" +
         extra + "}";
}

struct CollectedCase {
  const char* name;
  std::string item;  // one item of data
  CollectedSubject expected;
};

// The test is parameterised over CollectedCase, so each JSON shape runs as its own named test.
class ReadCollectionPageTest : public testing::TestWithParam<CollectedCase> {};

// nlohmann takes the last of duplicate keys, so a field is replaced by
// writing it again at the end.
TEST_P(ReadCollectionPageTest, ReadsIdEpisodesSeenAndNames) {
  const CollectedCase& c = GetParam();
  // The item sits in a page whose total of 51 differs from the item count, so total must come from
  // the field itself.
  const JsonRead<CollectionPage> read = ReadCollectionPage(
      R"({"total":51,"limit":50,"offset":50,"data":[)" + c.item + "]}");
  ASSERT_TRUE(read.value.has_value()) << read.error;
  EXPECT_EQ(read.value->total, 51);
  EXPECT_THAT(read.value->items, ElementsAre(c.expected));
}

// Only id, type and both names are set. eps and aliases stay at their defaults although
// Collected's nested subject has eps 25, so those are not expected from a collection item.
const Subject kGeass{
    .id = 8, .type = 2, .name = "コードギアス", .nameCn = "叛逆的鲁路修"};

// From these cases: id comes from subject_id, and type from subject_type (6 in NameCnNull). The
// episodes seen come from ep_status, with null or absence giving 0. A null name or name_cn becomes
// empty as long as the other name is there.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ReadCollectionPageTest,
    testing::Values(
        CollectedCase{"AsDescribed", Collected(), {kGeass, 5}},
        CollectedCase{
            "EpStatusNull", Collected(R"(,"ep_status":null)"), {kGeass, 0}},
        CollectedCase{"OnlyWhatIsRead",
                      R"({"subject_id":8,"subject":{"name":"n"}})",
                      {{.id = 8, .name = "n"}, 0}},
        CollectedCase{"NameCnNull",
                      R"({"subject_id":8,"ep_status":2,"subject_type":6,)"
                      R"("subject":{"name":"n","name_cn":null}})",
                      {{.id = 8, .type = 6, .name = "n"}, 2}},
        CollectedCase{"NameNull",
                      R"({"subject_id":8,"subject_type":null,)"
                      R"("subject":{"name":null,"name_cn":"c"}})",
                      {{.id = 8, .nameCn = "c"}, 0}}),
    [](const auto& row) { return std::string(row.param.name); });

// An empty object is a valid empty page rather than a missing-data error.
TEST(ReadCollectionPageTest, AnEmptyCollectionHasTheDefaults) {
  const JsonRead<CollectionPage> read = ReadCollectionPage("{}");
  ASSERT_TRUE(read.value.has_value()) << read.error;
  EXPECT_EQ(read.value->total, 0);
  EXPECT_TRUE(read.value->items.empty());
}

// Picks which of the four readers a shape case runs through, so one table covers them all.
enum class Reader { kSubjectPage, kSubject, kEpisodePage, kCollectionPage };

struct ShapeCase {
  const char* name;
  Reader reader;
  std::string json;
  // The exact message expected: a path to the bad value, a colon, and what was wrong.
  std::string error;
};

// Only the error text is returned; Accepted parses the same JSON again to check that no value came
// back.
std::string ErrorOf(Reader reader, const std::string& json) {
  switch (reader) {
    case Reader::kSubjectPage:
      return ReadSubjectPage(json).error;
    case Reader::kSubject:
      return ReadSubject(json).error;
    case Reader::kEpisodePage:
      return ReadEpisodePage(json).error;
    case Reader::kCollectionPage:
      return ReadCollectionPage(json).error;
  }
  // Reached only for a Reader outside its four enumerators.
  return "";
}

bool Accepted(Reader reader, const std::string& json) {
  switch (reader) {
    case Reader::kSubjectPage:
      return ReadSubjectPage(json).value.has_value();
    case Reader::kSubject:
      return ReadSubject(json).value.has_value();
    case Reader::kEpisodePage:
      return ReadEpisodePage(json).value.has_value();
    case Reader::kCollectionPage:
      return ReadCollectionPage(json).value.has_value();
  }
  return true;
}

class ShapeErrorTest : public testing::TestWithParam<ShapeCase> {};

TEST_P(ShapeErrorTest, IsReportedWithItsPlace) {
  const ShapeCase& c = GetParam();
  // The message alone would not prove rejection, so the missing value is checked as well.
  EXPECT_FALSE(Accepted(c.reader, c.json));
  EXPECT_EQ(ErrorOf(c.reader, c.json), c.error);
}

// A search page holding one subject with the given fields.
std::string InPage(const std::string& fields) {
  // Wraps the fields in one data item, so a bad field is reported under data[0].
  return "{\"data\":[{" + fields + "}]}";
}

// All the fields a search item needs, each valid. SecondItemBad appends eps:true after them and
// the later key wins, so only data[1].eps is at fault.
const std::string kGood =
    R"("id":1,"name":"n","name_cn":"c","eps":1,"total_episodes":1)";

// Paths start at answer for the top-level value, then key names joined by dots and array indices
// in brackets; an absent field reads as got nothing. Unparsable input, empty text included, gives
// just not JSON. A fractional id is a number, not an integer, and an out-of-range eps, a
// subject_id of 0 and a negative ep_status get their own wording. A null total is refused though
// an absent one defaults. A null type is refused for an episode though a subject accepts it, and
// name_cn may be null only in a collection item.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShapeErrorTest,
    testing::Values(
        ShapeCase{"NotJson", Reader::kSubjectPage, "<html>busy</html>",
                  "not JSON"},
        ShapeCase{"Truncated", Reader::kEpisodePage, R"({"data":[{"sort")",
                  "not JSON"},
        ShapeCase{"Empty", Reader::kSubject, "", "not JSON"},
        ShapeCase{"TopLevelArray", Reader::kSubjectPage, "[]",
                  "answer: expected an object, got array"},
        ShapeCase{"SubjectIsString", Reader::kSubject, R"("8")",
                  "answer: expected an object, got string"},
        ShapeCase{"DataNotArray", Reader::kSubjectPage, R"({"data":{}})",
                  "data: expected an array, got object"},
        ShapeCase{"DataNull", Reader::kEpisodePage, R"({"data":null})",
                  "data: expected an array, got null"},
        ShapeCase{"TotalString", Reader::kSubjectPage,
                  R"({"total":"3","data":[]})",
                  "total: expected an integer, got string"},
        ShapeCase{"TotalNull", Reader::kEpisodePage,
                  R"({"total":null,"data":[]})",
                  "total: expected an integer, got null"},
        ShapeCase{"ItemNotObject", Reader::kSubjectPage, R"({"data":[8]})",
                  "data[0]: expected an object, got number"},
        ShapeCase{"NameCnMissing", Reader::kSubjectPage,
                  InPage(R"("id":1,"name":"n","eps":1,"total_episodes":1)"),
                  "data[0].name_cn: expected a string, got nothing"},
        ShapeCase{"NameCnNull", Reader::kSubjectPage,
                  InPage(R"("id":1,"name":"n","name_cn":null,"eps":1,)"
                         R"("total_episodes":1)"),
                  "data[0].name_cn: expected a string, got null"},
        ShapeCase{"NameNumber", Reader::kSubject,
                  R"({"id":1,"name":5,"name_cn":"","eps":1,)"
                  R"("total_episodes":1})",
                  "name: expected a string, got number"},
        ShapeCase{"IdString", Reader::kSubjectPage,
                  InPage(R"("id":"1","name":"n","name_cn":"c","eps":1,)"
                         R"("total_episodes":1)"),
                  "data[0].id: expected an integer, got string"},
        ShapeCase{"IdFraction", Reader::kSubject,
                  R"({"id":1.5,"name":"n","name_cn":"c","eps":1,)"
                  R"("total_episodes":1})",
                  "id: expected an integer, got number"},
        ShapeCase{"EpsOutOfRange", Reader::kSubject,
                  R"({"id":1,"name":"n","name_cn":"c","eps":10000000000,)"
                  R"("total_episodes":1})",
                  "eps: 10000000000 is out of range"},
        ShapeCase{"EpsMissing", Reader::kSubject,
                  R"({"id":1,"name":"n","name_cn":"c","total_episodes":1})",
                  "eps: expected an integer, got nothing"},
        ShapeCase{"TypeString", Reader::kSubject,
                  R"({"id":1,"type":"2","name":"n","name_cn":"c","eps":1})",
                  "type: expected an integer, got string"},
        ShapeCase{"SecondItemBad", Reader::kSubjectPage,
                  "{\"data\":[{" + kGood + "},{" + kGood + ",\"eps\":true}]}",
                  "data[1].eps: expected an integer, got boolean"},
        ShapeCase{"SortMissing", Reader::kEpisodePage,
                  R"({"data":[{"type":0,"airdate":""}]})",
                  "data[0].sort: expected a number, got nothing"},
        ShapeCase{"SortString", Reader::kEpisodePage,
                  R"({"data":[{"type":0,"sort":"1","airdate":""}]})",
                  "data[0].sort: expected a number, got string"},
        ShapeCase{"EpisodeIdString", Reader::kEpisodePage,
                  R"({"data":[{"id":"1","type":0,"sort":1,"airdate":""}]})",
                  "data[0].id: expected an integer, got string"},
        ShapeCase{"AirdateNull", Reader::kEpisodePage,
                  R"({"data":[{"type":0,"sort":1,"airdate":"2024-01-01"},)"
                  R"({"type":0,"sort":2,"airdate":null}]})",
                  "data[1].airdate: expected a string, got null"},
        ShapeCase{"TypeNull", Reader::kEpisodePage,
                  R"({"data":[{"type":null,"sort":1,"airdate":""}]})",
                  "data[0].type: expected an integer, got null"},
        ShapeCase{"CollectedIdMissing", Reader::kCollectionPage,
                  R"({"data":[{"subject":{"name":"n"}}]})",
                  "data[0].subject_id: expected an integer, got nothing"},
        ShapeCase{"CollectedIdZero", Reader::kCollectionPage,
                  R"({"data":[{"subject_id":0,"subject":{"name":"n"}}]})",
                  "data[0].subject_id: 0 is not a subject id"},
        ShapeCase{"EpStatusNegative", Reader::kCollectionPage,
                  "{\"data\":[" + Collected(R"(,"ep_status":-1)") + "]}",
                  "data[0].ep_status: -1 is below 0"},
        ShapeCase{"EpStatusString", Reader::kCollectionPage,
                  "{\"data\":[" + Collected(R"(,"ep_status":"5")") + "]}",
                  "data[0].ep_status: expected an integer, got string"},
        ShapeCase{"CollectedSubjectNull", Reader::kCollectionPage,
                  "{\"data\":[" + Collected(R"(,"subject":null)") + "]}",
                  "data[0].subject: expected an object, got null"},
        ShapeCase{"CollectedSubjectMissing", Reader::kCollectionPage,
                  R"({"data":[{"subject_id":8,"ep_status":1}]})",
                  "data[0].subject: expected an object, got nothing"},
        ShapeCase{"CollectedWithoutNames", Reader::kCollectionPage,
                  R"({"data":[{"subject_id":8,"subject":{"name":"",)"
                  R"("name_cn":null}}]})",
                  "data[0].subject: neither name nor name_cn"},
        ShapeCase{"CollectedNameNumber", Reader::kCollectionPage,
                  R"({"data":[{"subject_id":8,"subject":{"name":1}}]})",
                  "data[0].subject.name: expected a string, got number"}),
    [](const auto& row) { return std::string(row.param.name); });

// The detail is the title and description joined by a colon and a space; the extra details object
// is ignored.
TEST(ReadErrorDetailTest, GivesTitleAndDescription) {
  EXPECT_EQ(ReadErrorDetail(R"({"title":"Not Found","description":"gone",)"
                            R"("details":{"path":"/v0/subjects/9"}})"),
            "Not Found: gone");
  // Input that is not JSON, a missing description or a non-string title each give an empty detail
  // rather than a partial one.
  EXPECT_EQ(ReadErrorDetail("<html>429</html>"), "");
  EXPECT_EQ(ReadErrorDetail(R"({"title":"Bad Request"})"), "");
  EXPECT_EQ(ReadErrorDetail(R"({"title":1,"description":"x"})"), "");
}

}  // namespace
}  // namespace tvcheck::bangumi
