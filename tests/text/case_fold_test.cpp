// Trimming and case folding of UTF-8 names: Unicode white space at the ends,
// simple folding of Latin, Greek, Cyrillic and fullwidth letters, CJK and
// ill-formed bytes untouched.
#include "text/case_fold.h"

#include <gtest/gtest.h>

#include <string>

namespace tvcheck {
namespace {

struct FoldCase {
  const char* name;
  std::string input;
  std::string trimmed;
  std::string folded;
};

class CaseFoldTest : public testing::TestWithParam<FoldCase> {};

TEST_P(CaseFoldTest, TrimsAndFolds) {
  const FoldCase& c = GetParam();
  EXPECT_EQ(TrimUtf8Space(c.input), c.trimmed);
  EXPECT_EQ(FoldUtf8Case(c.input), c.folded);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CaseFoldTest,
    testing::Values(
        FoldCase{"Empty", "", "", ""},
        FoldCase{"Ascii", " One Piece\t", "One Piece", " one piece\t"},
        FoldCase{"OnlySpace", " \t\n", "", " \t\n"},
        // U+3000 ideographic space and U+00A0 no-break space are white space.
        FoldCase{"IdeographicSpace", "\u3000海贼王\u00A0", "海贼王",
                 "\u3000海贼王\u00A0"},
        FoldCase{"InnerSpaceKept", " a  b ", "a  b", " a  b "},
        FoldCase{"LatinAccents", "ÉTÉ Ä", "ÉTÉ Ä", "été ä"},
        FoldCase{"Greek", "ΑΒΓ", "ΑΒΓ", "αβγ"},
        FoldCase{"Cyrillic", "ЁЛКА", "ЁЛКА", "ёлка"},
        FoldCase{"Fullwidth", "ＳＰＹ×ＦＡＭＩＬＹ", "ＳＰＹ×ＦＡＭＩＬＹ",
                 "ｓｐｙ×ｆａｍｉｌｙ"},
        // Simple folding keeps one code point for one: ß stays, ẞ becomes ß.
        FoldCase{"SharpS", "ẞß", "ẞß", "ßß"},
        FoldCase{"CjkAndKana", "進撃の巨人", "進撃の巨人", "進撃の巨人"},
        FoldCase{"IllFormedKept", " A\xFF\xC3 ", "A\xFF\xC3", " a\xFF\xC3 "},
        FoldCase{"IllFormedAtEdgeStopsTrim", "\xFF a", "\xFF a", "\xFF a"}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace tvcheck
