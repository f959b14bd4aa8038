// Control characters from outside become spaces, so that nothing printed
// can drive a terminal or add a column or a line; all else is kept.
#include "text/inert_text.h"

#include <gtest/gtest.h>

#include <string>

namespace tvcheck {
namespace {

TEST(InertTextTest, ReplacesEveryControlWithOneSpace) {
  EXPECT_EQ(InertText("\x1b]0;pwned\x07第1集\x1b[31m"), " ]0;pwned 第1集 [31m");
  EXPECT_EQ(InertText(std::string("a\tb\rc\nd\0e\x7f", 10)), "a b c d e ");
  // U+0085 NEL and U+009B CSI, each two bytes in UTF-8.
  EXPECT_EQ(InertText("a\xC2\x85"
                      "b\xC2\x9B"
                      "c"),
            "a b c");
}

TEST(InertTextTest, KeepsEverythingElse) {
  const std::string kept =
      "更新至：第1089集 \xC2\xA0\xC2\xA9 \xE2\x80\xA8 ~ \xFF\xC2";
  EXPECT_EQ(InertText(kept), kept);
}

TEST(InertTextTest, LinesKeepTheirLineFeeds) {
  EXPECT_EQ(InertLines("one\r\ntwo\x1b\tthree"), "one \ntwo  three");
}

}  // namespace
}  // namespace tvcheck
