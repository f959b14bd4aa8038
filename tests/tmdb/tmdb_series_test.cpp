// Which series a user names, and which search result a title means.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tmdb/series.h"

namespace tvcheck::tmdb {
namespace {

TEST(SeriesTest, ReferencesAUserMayGive) {
  const struct {
    std::string text;
    std::optional<long long> id;
  } cases[] = {
      {"tmdb:1399", 1399},
      {"https://www.themoviedb.org/tv/1399", 1399},
      {"https://www.themoviedb.org/tv/1399-game-of-thrones", 1399},
      {"https://www.themoviedb.org/tv/1399-game-of-thrones?language=zh-CN",
       1399},
      {"https://www.themoviedb.org/tv/1399?language=zh-CN", 1399},
      {"https://www.themoviedb.org/tv/1399/", 1399},
      {"http://themoviedb.org/tv/94997-house-of-the-dragon#cast", 94997},
      {"tmdb:9007199254740991", 9007199254740991LL},
      // Not a series of TMDB's.
      {"1399", std::nullopt},
      {"tmdb:", std::nullopt},
      {"tmdb:0", std::nullopt},
      {"tmdb:01399", std::nullopt},
      {"tmdb:-5", std::nullopt},
      {"tmdb:9007199254740992", std::nullopt},
      {"tmdb:1399 ", std::nullopt},
      {"https://www.themoviedb.org/movie/1399", std::nullopt},
      {"https://www.themoviedb.org/tv/", std::nullopt},
      {"https://www.themoviedb.org/tv/abc", std::nullopt},
      {"https://www.themoviedb.org/tv/1399-", std::nullopt},
      {"https://www.themoviedb.org/tv/1399/season/2", std::nullopt},
      {"https://www.themoviedb.org.example/tv/1399", std::nullopt},
      {"https://evil.example/www.themoviedb.org/tv/1399", std::nullopt},
      {"ftp://www.themoviedb.org/tv/1399", std::nullopt},
      {"https://bgm.tv/subject/1399", std::nullopt},
  };
  // An id must be positive, without a leading zero and at most 9007199254740991. Nothing may
  // follow it, not even a space, and a season path, an empty slug, another scheme or a host that
  // only contains the name are all refused.
  for (const auto& c : cases) {
    EXPECT_EQ(ParseSeriesReference(c.text), c.id) << c.text;
  }
}

// The page address is the https www form with no slug, which ParseSeriesReference accepts again.
TEST(SeriesTest, PageAddress) {
  EXPECT_EQ(SeriesUrl(1399), "https://www.themoviedb.org/tv/1399");
}

// The Chinese name and the original name both name a series; an exact name
// wins over a looser one, and a looser one only when it fits one result.
TEST(SeriesTest, PickByEitherName) {
  // Names are compared after trimming and regardless of case, as the padded original name and the
  // lower-case title show.
  const std::vector<Series> results = {
      {.id = 1, .name = "繁花 特别篇", .originalName = "繁花 特别篇"},
      {.id = 2, .name = "繁花", .originalName = "Blossoms Shanghai"},
      {.id = 3, .name = "Breaking Bad", .originalName = "Breaking Bad"},
      {.id = 4, .name = "权力的游戏", .originalName = "Game of Thrones"},
  };
  // Result 1's name also begins with the title, but result 2's exact Chinese name wins.
  EXPECT_EQ(PickSeries(results, "繁花").series, &results[1]);
  EXPECT_EQ(PickSeries(results, " Blossoms Shanghai ").series, &results[1]);
  EXPECT_EQ(PickSeries(results, "game of thrones").series, &results[3]);
  // A title that no result names gives neither a pick nor ambiguous candidates.
  EXPECT_EQ(PickSeries(results, "狂飙").series, nullptr);
  EXPECT_TRUE(PickSeries(results, "狂飙").ambiguous.empty());
}

TEST(SeriesTest, LooserNamesOfSeveralResultsPickNone) {
  const std::vector<Series> results = {
      {.id = 1, .name = "現在就出發!", .originalName = "x"},
      {.id = 2, .name = "現在就出發!!", .originalName = "y"},
  };
  // Both names extend the title, so neither is picked, and ambiguous lists both in result order.
  const Pick pick = PickSeries(results, "現在就出發");
  EXPECT_EQ(pick.series, nullptr);
  ASSERT_EQ(pick.ambiguous.size(), 2u);
  EXPECT_EQ(pick.ambiguous[0]->id, 1);
  EXPECT_EQ(pick.ambiguous[1]->id, 2);
}

}  // namespace
}  // namespace tvcheck::tmdb
