// Names that mean the same series share a key, whatever their width, case,
// spacing and punctuation; names that differ in their words do not.
#include "text/name_key.h"

#include <gtest/gtest.h>

#include <string>

namespace tvcheck {
namespace {

// One named pair of series names and whether NameKey must give both the same key; the name becomes
// the test's suffix.
struct KeyCase {
  const char* name;
  std::string a;
  std::string b;
  bool same;
};

class NameKeyTest : public testing::TestWithParam<KeyCase> {};

TEST_P(NameKeyTest, ComparesNames) {
  const KeyCase& c = GetParam();
  // Comparing the keys rather than fixed strings lets any normalization pass; on failure both keys
  // are printed so the differing characters show.
  EXPECT_EQ(NameKey(c.a) == NameKey(c.b), c.same)
      << "\"" << NameKey(c.a) << "\" vs \"" << NameKey(c.b) << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, NameKeyTest,
    testing::Values(
        KeyCase{"InnerSpace", "进击的巨人第二季", "进击的巨人 第二季", true},
        KeyCase{"IdeographicSpace", "进击的巨人\u3000第二季",
                "进击的巨人第二季", true},
        KeyCase{"FullWidthLetters", "Ｆａｔｅ", "Fate", true},
        KeyCase{"Case", "STEINS;GATE", "steins gate", true},
        KeyCase{"Symbol", "少女歌剧", "少女☆歌剧", true},
        KeyCase{"Punctuation", "命运-奇异赝品 黎明低语",
                "命运奇异赝品：黎明低语", true},
        KeyCase{"FullWidthDigits", "命运石之门０", "命运石之门 0", true},
        KeyCase{"OtherWords", "命运石之门", "命运石之门 0", false},
        KeyCase{"Prefix", "命运", "命运拳台", false},
        KeyCase{"LatinAccentKept", "été", "ete", false}),
    [](const testing::TestParamInfo<KeyCase>& param) {
      return std::string(param.param.name);
    });

// Spaces, tabs, symbols, punctuation, an empty name and two bytes that are not valid UTF-8 all
// reduce to an empty key.
TEST(NameKeyTest, NothingButSpaceAndPunctuationIsEmpty) {
  EXPECT_EQ(NameKey(" ☆、 \t"), "");
  EXPECT_EQ(NameKey(""), "");
  EXPECT_EQ(NameKey("\xFF\xFE"), "");
}

TEST(NameKeyTest, KeepsLettersAndDigits) {
  // Full-width letters and digits become ASCII, case folds, and the full-width slash and space
  // drop out, so the name reduces to "fatezero2".
  EXPECT_EQ(NameKey("Ｆａｔｅ／Zero ２"), "fatezero2");
}

}  // namespace
}  // namespace tvcheck
