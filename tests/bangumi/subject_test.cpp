// Which search result a typed title means: only one of whose names (name,
// name_cn, an infobox alias) has the title's key, the first such in the
// server's order; a page of look-alikes means nothing. And how a user names
// a subject: its number or its page's address.
#include "bangumi/subject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tvcheck::bangumi {
namespace {

// Order matters in these results. Result 1 comes first and its name_cn only contains 进击的巨人, and
// result 6 repeats result 2 to check that the earlier one wins.
const std::vector<Subject> kResults = {
    {.id = 1,
     .name = "Shingeki no Kyojin Season 2",
     .nameCn = "进击的巨人 第二季"},
    {.id = 2, .name = "進撃の巨人", .nameCn = "进击的巨人"},
    {.id = 3, .name = "ONE PIECE", .nameCn = ""},
    {.id = 4, .name = "L'Été", .nameCn = "ＳＰＹ×ＦＡＭＩＬＹ"},
    {.id = 5,
     .name = "少女☆歌劇 レヴュースタァライト",
     .nameCn = "少女☆歌剧 Revue Starlight",
     .aliases = {"少女歌剧", "スタァライト"}},
    // A later result with the same name: the first in order wins.
    {.id = 6, .name = "進撃の巨人", .nameCn = "进击的巨人"},
};

// name becomes the test's suffix; id 0 means no result should be picked.
struct PickCase {
  const char* name;
  std::string title;
  long long id;  // 0: none is the series
};

class PickTest : public testing::TestWithParam<PickCase> {};

// Only the picked subject is checked here, not any ambiguous list.
TEST_P(PickTest, Picks) {
  const Subject* picked = PickSubject(kResults, GetParam().title).subject;
  EXPECT_EQ(picked == nullptr ? 0 : picked->id, GetParam().id);
}

// The title is matched by a key: surrounding white space is trimmed (ideographic space included),
// inner spaces and symbols are dropped, and case is folded for ASCII, accented Latin and fullwidth
// letters. The key must equal a whole name or alias key, and an empty key matches nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, PickTest,
    testing::Values(PickCase{"ExactChineseNameOverFirst", "进击的巨人", 2},
                    PickCase{"ExactOriginalName", "進撃の巨人", 2},
                    PickCase{"SpacesDropped", "进击的巨人第二季", 1},
                    PickCase{"TrimmedAndIdeographicSpace",
                             " \u3000进击的巨人\t", 2},
                    PickCase{"AsciiCase", "one piece", 3},
                    PickCase{"LatinAccentCase", "l'été", 4},
                    PickCase{"FullwidthCase", "ｓｐｙ×ｆａｍｉｌｙ", 4},
                    PickCase{"SymbolDropped", "少女歌剧Revue Starlight", 5},
                    PickCase{"Alias", "少女歌剧", 5},
                    PickCase{"AliasWithOtherSpacing", "スタァ ライト", 5},
                    PickCase{"PartOfANameIsNoMatch", "进击", 0},
                    PickCase{"UnknownTitleIsNoMatch", "海贼王", 0},
                    // The third result's empty name_cn is not a match.
                    PickCase{"BlankTitleIsNoMatch", "  ", 0},
                    PickCase{"PunctuationAloneIsNoMatch", "☆", 0}),
    [](const auto& row) { return std::string(row.param.name); });

// With no results, nothing is picked.
TEST(PickTest, NoResultsPickNothing) {
  EXPECT_EQ(PickSubject({}, "进击的巨人").subject, nullptr);
}

// A series and its sequels whose names differ only by punctuation: an exact
// name decides, and a looser one that fits several decides nothing.
const std::vector<Subject> kSeasons = {
    {.id = 1424,
     .name = "けいおん!",
     .nameCn = "轻音少女",
     .aliases = {"K-ON!"}},
    {.id = 5000,
     .name = "けいおん!!",
     .nameCn = "轻音少女 第二季",
     .aliases = {"K-ON!!"}},
    {.id = 7001, .name = "WORKING!!", .nameCn = "迷糊餐厅 第二季"},
    {.id = 7002, .name = "WORKING!!!", .nameCn = "迷糊餐厅 第三季"},
    {.id = 8000, .name = "少女☆歌劇", .nameCn = "少女☆歌剧"},
};

// When none is picked, ambiguous lists the candidates in the server's order.
struct SeasonCase {
  const char* name;
  std::string title;
  long long picked;                  // 0: none
  std::vector<long long> ambiguous;  // offered instead, in order
};

class SeasonPickTest : public testing::TestWithParam<SeasonCase> {};

// An exact name or alias decides the pick. When only the looser key without punctuation fits, a
// single subject is picked, but several are offered as ambiguous instead.
TEST_P(SeasonPickTest, TellsSeasonsApart) {
  const Pick pick = PickSubject(kSeasons, GetParam().title);
  EXPECT_EQ(pick.subject == nullptr ? 0 : pick.subject->id, GetParam().picked);
  std::vector<long long> offered;
  for (const Subject* subject : pick.ambiguous) offered.push_back(subject->id);
  EXPECT_EQ(offered, GetParam().ambiguous);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SeasonPickTest,
    testing::Values(
        SeasonCase{"SecondSeasonByName", "けいおん!!", 5000, {}},
        SeasonCase{"FirstSeasonByName", "けいおん!", 1424, {}},
        SeasonCase{"SecondSeasonByAlias", "K-ON!!", 5000, {}},
        SeasonCase{"SecondSeasonWidthAndCase", "ｋ－ｏｎ!!", 5000, {}},
        SeasonCase{"NoPunctuationFitsBoth", "けいおん", 0, {1424, 5000}},
        SeasonCase{"ThirdSeason", "WORKING!!!", 7002, {}},
        SeasonCase{"LooseButAlone", "少女歌剧", 8000, {}},
        SeasonCase{"LooseFitsTwoWorkings", "working", 0, {7001, 7002}}),
    [](const auto& row) { return std::string(row.param.name); });

// The page address is built from the id alone.
TEST(SubjectUrlTest, PointsAtTheSubjectPage) {
  EXPECT_EQ(SubjectUrl(8), "https://bgm.tv/subject/8");
  EXPECT_EQ(SubjectUrl(400602), "https://bgm.tv/subject/400602");
}

struct ReferenceCase {
  const char* name;
  std::string text;
  long long id;  // 0: not a reference
};

class SubjectReferenceTest : public testing::TestWithParam<ReferenceCase> {};

// A text that is not a reference gives no value, which value_or turns into 0.
TEST_P(SubjectReferenceTest, Parses) {
  const std::optional<long long> id = ParseSubjectReference(GetParam().text);
  EXPECT_EQ(id.value_or(0), GetParam().id);
}

// A reference is either a positive number, with spaces allowed around it, or an http or https
// address on one of the three hosts listed, with path /subject/<id> and at most one trailing
// slash. Zero, negative or overflowing numbers, other hosts, other paths, a query or extra path
// parts are all rejected.
INSTANTIATE_TEST_SUITE_P(
    Cases, SubjectReferenceTest,
    testing::Values(
        ReferenceCase{"Number", "455981", 455981},
        ReferenceCase{"NumberWithSpace", " 8 ", 8},
        ReferenceCase{"Https", "https://bgm.tv/subject/455981", 455981},
        ReferenceCase{"HttpTrailingSlash", "http://bgm.tv/subject/8/", 8},
        ReferenceCase{"BangumiTv", "https://bangumi.tv/subject/39118", 39118},
        ReferenceCase{"ChiiIn", "https://chii.in/subject/46010", 46010},
        ReferenceCase{"Zero", "0", 0}, ReferenceCase{"Negative", "-5", 0},
        ReferenceCase{"Empty", "", 0}, ReferenceCase{"Word", "abc", 0},
        ReferenceCase{"TooLarge", "99999999999999999999", 0},
        ReferenceCase{"OtherHost", "https://example.com/subject/8", 0},
        ReferenceCase{"HostSuffix", "https://bgm.tv.example.com/subject/8", 0},
        ReferenceCase{"OtherPath", "https://bgm.tv/ep/8", 0},
        ReferenceCase{"NoId", "https://bgm.tv/subject/", 0},
        ReferenceCase{"IdThenMore", "https://bgm.tv/subject/8/ep", 0},
        ReferenceCase{"Query", "https://bgm.tv/subject/8?x=1", 0},
        ReferenceCase{"OtherScheme", "ftp://bgm.tv/subject/8", 0},
        ReferenceCase{"TwoSlashes", "https://bgm.tv/subject/8//", 0}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace tvcheck::bangumi
