/*
 * Table-driven checks of two functions. TextBetween cuts out the piece between a start marker and
 * the next end marker after it. HeaderValue takes the part of a header line after its first colon.
 * Texts are GBK bytes written as escapes, and each case's name becomes its test name. The cases
 * cover missing markers, start positions, markers that would overlap, case folding, the #引号 quote
 * placeholder and matches that count only at character starts.
 */
#include "text/text_between.h"

#include <gtest/gtest.h>

#include <string>

namespace tvcheck {
namespace {

// One TextBetween call: the text, both markers, the 1-based start, whether case matters, and the
// expected piece. A start of 0 and a start of 1 both search the whole text, and the piece is empty
// whenever no cut is found.
struct BetweenCase {
  const char* name;
  std::string text;
  std::string startMarker;
  std::string endMarker;
  int start;
  bool caseSensitive;
  std::string piece;
};

class TextBetweenTest : public testing::TestWithParam<BetweenCase> {};

TEST_P(TextBetweenTest, Cuts) {
  const BetweenCase& c = GetParam();
  EXPECT_EQ(
      TextBetween(c.text, c.startMarker, c.endMarker, c.start, c.caseSensitive),
      c.piece);
}

// The GBK bytes of 引号 after "#". As the QuotePlaceholder cases show, a marker holding this
// placeholder matches a double quote in the text, in start and end markers alike.
const std::string kQuote = "#\xD2\xFD\xBA\xC5";  // #引号

// The end marker is sought only after the start marker ends. In NoOverlap, "=y" would have to
// reuse the "=" of "x=", so nothing is cut. NoOverlapLater finds the later "b" instead. An empty
// start marker starts the piece at the text's first byte, and an empty end marker yields an empty
// piece.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextBetweenTest,
    testing::Values(
        BetweenCase{"FirstOccurrences", "[a][b]", "[", "]", 0, false, "a"},
        BetweenCase{"EndOnlyBeforeStart", "]x[y", "[", "]", 0, false, ""},
        BetweenCase{"NoEnd", "[abc", "[", "]", 0, false, ""},
        BetweenCase{"NoStart", "abc]", "[", "]", 0, false, ""},
        BetweenCase{"StartGiven", "[a][b]", "[", "]", 3, false, "b"},
        BetweenCase{"StartOne", "[a][b]", "[", "]", 1, false, "a"},
        BetweenCase{"StartBeyondEnd", "[a][b]", "[", "]", 7, false, ""},
        BetweenCase{"NoOverlap", "xx=yy", "x=", "=y", 0, false, ""},
        BetweenCase{"NoOverlapLater", "ab-b-", "ab", "b", 0, false, "-"},
        BetweenCase{"AdjacentMarkers", "<><>", "<", ">", 0, false, ""},
        BetweenCase{"IgnoresCase", "user-agent: Foo\r\nX",
                    "User-Agent:", "\r\n", 0, false, " Foo"},
        BetweenCase{"CaseSensitive", "user-agent: Foo\r\n",
                    "User-Agent:", "\r\n", 0, true, ""},
        BetweenCase{"EmptyStartMarker", "abc]d", "", "]", 0, false, "abc"},
        BetweenCase{"EmptyEndMarker", "[abc]", "[", "", 0, false, ""},
        BetweenCase{"QuotePlaceholder", "<a class=\"small\">x</a>",
                    "class=" + kQuote + "small" + kQuote + ">", "<", 0, false,
                    "x"},
        BetweenCase{"QuotePlaceholderInEnd", "v=\"1\"", "v=" + kQuote, kQuote,
                    0, false, "1"},
        // Only character starts count: "\xB5\xE7" (电) holds "\xE7" as its
        // second byte, which is not a match for a marker starting there.
        BetweenCase{"CharacterStartsOnly",
                    "\xB5\xE7"
                    "a]",
                    "\xE7", "]", 0, true, ""},
        BetweenCase{"ChineseMarkers",
                    "\xB5\xE7"
                    "a\xCA\xD3",
                    "\xB5\xE7", "\xCA\xD3", 0, false, "a"}),
    [](const auto& tc) { return std::string(tc.param.name); });

// A header line and the value expected after its first colon.
struct HeaderCase {
  const char* name;
  std::string line;
  std::string value;
};

class HeaderValueTest : public testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderValueTest, Value) {
  EXPECT_EQ(HeaderValue(GetParam().line), GetParam().value);
}

// Only spaces are trimmed, both ASCII spaces and the GBK full-width space "\xA1\xA1". Tabs and
// carriage returns stay, later colons stay in the value, and a line without a colon gives an empty
// value.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderValueTest,
    testing::Values(HeaderCase{"LaterColonsStay", "Location: /a:b", "/a:b"},
                    HeaderCase{"NothingAfterColon", "Key:", ""},
                    HeaderCase{"NoColon", "Key value", ""},
                    HeaderCase{"Empty", "", ""},
                    HeaderCase{"KeepsCarriageReturn", "Key: v\r", "v\r"},
                    HeaderCase{"KeepsTab", "Key:\tv\t", "\tv\t"},
                    HeaderCase{"FullWidthSpacesTrimmed",
                               "Key:\xA1\xA1v \xA1\xA1", "v"}),
    [](const auto& tc) { return std::string(tc.param.name); });

}  // namespace
}  // namespace tvcheck
