// Which search result a typed title means: an exact name_cn or name (trimmed,
// case-folded) wins over the order of the results, else the first result.
#include "bangumi/subject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tvcheck::bangumi {
namespace {

const std::vector<Subject> kResults = {
    {1, "Shingeki no Kyojin Season 2", "进击的巨人 第二季", 12, 12},
    {2, "進撃の巨人", "进击的巨人", 25, 25},
    {3, "ONE PIECE", "", 0, 1100},
    {4, "L'Été", "ＳＰＹ×ＦＡＭＩＬＹ", 12, 12},
};

struct PickCase {
  const char* name;
  std::string title;
  long long id;
};

class PickTest : public testing::TestWithParam<PickCase> {};

TEST_P(PickTest, Picks) {
  const Subject* picked = PickSubject(kResults, GetParam().title);
  ASSERT_NE(picked, nullptr);
  EXPECT_EQ(picked->id, GetParam().id);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PickTest,
    testing::Values(PickCase{"ExactChineseNameOverFirst", "进击的巨人", 2},
                    PickCase{"ExactOriginalName", "進撃の巨人", 2},
                    PickCase{"TrimmedAndIdeographicSpace",
                             " \u3000进击的巨人\t", 2},
                    PickCase{"AsciiCase", "one piece", 3},
                    PickCase{"LatinAccentCase", "l'été", 4},
                    PickCase{"FullwidthCase", "ｓｐｙ×ｆａｍｉｌｙ", 4},
                    PickCase{"PartOfANameIsNoMatch", "进击", 1},
                    PickCase{"NoMatchTakesFirst", "海贼王", 1},
                    // The third result's empty name_cn is not a match.
                    PickCase{"BlankTitleTakesFirst", "  ", 1}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(PickTest, NoResultsPickNothing) {
  EXPECT_EQ(PickSubject({}, "进击的巨人"), nullptr);
}

TEST(SubjectUrlTest, PointsAtTheSubjectPage) {
  EXPECT_EQ(SubjectUrl(8), "https://bgm.tv/subject/8");
  EXPECT_EQ(SubjectUrl(400602), "https://bgm.tv/subject/400602");
}

}  // namespace
}  // namespace tvcheck::bangumi
