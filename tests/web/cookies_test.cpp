/*
 * Checks MergeCookies, which folds freshly received cookies into a stored cookie string, writes
 * the result back into it and returns it. Also checks the helpers that read cookie names and
 * search Text lists: CookieName, CookieListHas, RemoveDuplicates and IndexOfText.
 */
#include "web/cookies.h"

#include <gtest/gtest.h>

#include <string>

namespace tvcheck {
namespace {

struct MergeCase {
  const char* name;
  std::string oldCookies;
  std::string newCookies;
  std::string merged;
};

class MergeCookiesTest : public testing::TestWithParam<MergeCase> {};

TEST_P(MergeCookiesTest, Merges) {
  const MergeCase& c = GetParam();
  Text oldCookies = c.oldCookies;
  Text newCookies = c.newCookies;
  // Both the returned text and oldCookies must hold the merged result.
  EXPECT_EQ(MergeCookies(oldCookies, newCookies), c.merged);
  EXPECT_EQ(oldCookies, c.merged);
}

// New items come first, then the old items whose names the new ones lack. A value of exactly
// "deleted" drops the name. Every space is removed, even inside values, and an old name seen twice
// keeps only its first item.
INSTANTIATE_TEST_SUITE_P(
    Cases, MergeCookiesTest,
    testing::Values(
        MergeCase{"NewReplaceOld", "a=1; b=2", "b=3; c=4", "b=3; c=4; a=1"},
        MergeCase{"Deleted", "a=1", "a=deleted", ""},
        MergeCase{"DeletedOnlyInExactCase", "a=1", "a=DELETED", "a=DELETED"},
        MergeCase{"NoNewCookies", "a=1", "", "a=1"},
        MergeCase{"NoOldCookies", "", "a=1", "a=1"},
        MergeCase{"BothEmpty", "", "", ""},
        MergeCase{"SpacesRemoved", " x = 1 ;y=2", "", "x=1; y=2"},
        MergeCase{"SpacesInsideValues", "a=b c", "", "a=bc"},
        MergeCase{"SameNewNameTwice", "a=0", "a=1; a=2", "a=1; a=2"},
        MergeCase{"IdenticalItemsCollapse", "", "a=1;a=1", "a=1"},
        MergeCase{"FirstOldOfANameOnly", "a=1; a=2", "", "a=1"},
        MergeCase{"NamesKeepCase", "A=1", "a=2", "a=2; A=1"},
        MergeCase{"EmptyItemInside", "", "a=1;;b=2", "a=1; ; b=2"},
        MergeCase{"EmptyItemAtEnd", "", "a=1;;", "a=1"},
        MergeCase{"EmptyItemAtStart", "", ";a=1", "; a=1"},
        MergeCase{"NameWithoutValue", "flag; a=1", "a=2", "a=2; flag"}),
    [](const auto& tc) { return std::string(tc.param.name); });

// The new string is rewritten too: its spaces are gone and its items stay joined by bare
// semicolons, while the merged string joins items with "; ".
TEST(MergeCookiesTest, NewCookiesLoseTheirSpaces) {
  Text oldCookies = "a=1";
  Text newCookies = " b = 2 ; c=3";
  MergeCookies(oldCookies, newCookies);
  EXPECT_EQ(newCookies, "b=2;c=3");
  EXPECT_EQ(oldCookies, "b=2; c=3; a=1");
}

// A name is the text before the first "=", trimmed of spaces; an item without "=" is its own name.
TEST(CookieNameTest, Names) {
  EXPECT_EQ(CookieName(" sid = abc"), "sid");
  EXPECT_EQ(CookieName("flag"), "flag");
  EXPECT_EQ(CookieName(" flag "), "flag");
  EXPECT_EQ(CookieName("=v"), "");
  EXPECT_EQ(CookieName("a=b=c"), "a");
}

// Only names are compared, in exact case, so a whole item such as "a=1" is not found.
TEST(CookieListHasTest, ComparesNamesExactly) {
  TextArray items;
  items.Append("a=1");
  items.Append("B=2");
  items.Append("flag");
  EXPECT_TRUE(CookieListHas(items, "a"));
  EXPECT_TRUE(CookieListHas(items, "flag"));
  EXPECT_FALSE(CookieListHas(items, "b"));
  EXPECT_FALSE(CookieListHas(items, "a=1"));
  EXPECT_FALSE(CookieListHas(TextArray(), "a"));
}

// The text is split on the given separator, and only the first of each identical piece is kept, in
// exact case.
TEST(RemoveDuplicatesTest, KeepsFirstOccurrences) {
  EXPECT_EQ(RemoveDuplicates("x, y, x", ", "), "x, y");
  EXPECT_EQ(RemoveDuplicates("", ", "), "");
  EXPECT_EQ(RemoveDuplicates("a;b;a;c;b", ";"), "a;b;c");
  EXPECT_EQ(RemoveDuplicates("a;A", ";"), "a;A");
}

// The index counts from one, so the first "x" is 1; -1 means absent, including in an empty list.
TEST(IndexOfTextTest, FirstIndex) {
  TextArray items;
  items.Append("x");
  items.Append("y");
  items.Append("x");
  EXPECT_EQ(IndexOfText(items, "x"), 1);
  EXPECT_EQ(IndexOfText(items, "y"), 2);
  EXPECT_EQ(IndexOfText(items, "z"), -1);
  EXPECT_EQ(IndexOfText(TextArray(), "x"), -1);
}

}  // namespace
}  // namespace tvcheck
