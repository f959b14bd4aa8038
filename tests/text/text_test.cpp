/*
 * Checks the GBK text functions of text/text.h: search, cutting, splitting, trimming, replacing,
 * number parsing, byte buffers and text arrays. A differential test runs the fast searches against
 * the plain walks of search_reference.h on random GBK-like texts, once for each vector width cap
 * written to internal::searchVectorWidthCap. Table tests pin down the edge cases: 1-based
 * positions, omitted and out-of-range starts, counts and limits, dangling lead bytes, and matches
 * allowed only at character starts. Death tests check that bad indexes and failed blank
 * allocations end the process with exit code 255 and a UTF-8 report on standard error.
 */
#include "text/text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/text/search_reference.h"
#include "text/text_internal.h"

namespace tvcheck {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Marks an argument as left out. The functions treat that differently from any number:
// FindTextReverse with start omitted searches the whole text, but with start 0 it finds nothing.
constexpr std::optional<int> kOmitted = std::nullopt;

// GBK bytes of a few characters used below.
const Text kYinHao = "\xD2\xFD\xBA\xC5";       // 引号
// The GBK full-width space, which trimming, space removal and TextToInt all treat as a space.
const Text kFullWidthSpace = "\xA1\xA1";       // 　
// Full-width digits, which TextToInt reads as 80.
const Text kFullWidth80 = "\xA3\xB8\xA3\xB0";  // ８０

// Small texts over an alphabet that mixes letters of both cases, lead bytes
// (one of them 0xC1, whose case would fold if it were ASCII) and second bytes
// in the letter range, so that matches at second bytes are common.
Text RandomGbkish(std::mt19937& rng, std::size_t length) {
  // Bytes 0xB0, 0xA1, 0xC1 and 0xE1 are all at or above 0x80, so each starts a two-byte character.
  // The letter that follows one becomes a second byte, where a naive byte search would wrongly
  // match.
  static const char kAlphabet[] = {'a', 'A',    'b',    'B',    ':',   ' ',
                                   'z', '\xB0', '\xA1', '\xC1', '\xE1'};
  // sizeof on a char array counts its elements, 11 here, so pick draws indexes 0 to 10.
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 1);
  Text text;
  for (std::size_t i = 0; i < length; ++i) text += kAlphabet[pick(rng)];
  return text;
}

// Long enough texts take the vector search (run at each width the machine
// has, and byte by byte), short ones the plain walk; sought texts come both
// from the text itself and from nowhere.
class TextSearchDifferential : public ::testing::TestWithParam<int> {
 protected:
  // Caps the vector width the search may use: 32, 16, or 0 for the byte-by-byte path. TearDown
  // puts back 32 so later tests run at full width.
  void SetUp() override { internal::searchVectorWidthCap = GetParam(); }
  void TearDown() override { internal::searchVectorWidthCap = 32; }
};

// Names each run after its cap, such as "16Bytes" or "ByteByByte".
INSTANTIATE_TEST_SUITE_P(VectorWidth, TextSearchDifferential,
                         ::testing::Values(32, 16, 0),
                         [](const ::testing::TestParamInfo<int>& width) {
                           return width.param == 0
                                      ? std::string("ByteByByte")
                                      : std::to_string(width.param) + "Bytes";
                         });

TEST_P(TextSearchDifferential, AgreesWithThePlainWalk) {
  // A fixed seed makes a failing round repeat exactly; the trace below reports its number.
  std::mt19937 rng(20261213);
  std::uniform_int_distribution<int> coin(0, 1);
  for (int round = 0; round < 20000; ++round) {
    // One round in four allows up to 600 bytes so the long-text paths run; the other rounds stay
    // at 90 bytes or less.
    const std::size_t length = std::uniform_int_distribution<std::size_t>(
        0, round % 4 == 0 ? 600 : 90)(rng);
    const Text text = RandomGbkish(rng, length);
    Text sought;
    // Half the time the sought text is cut from the text itself, so matches exist. substr clamps
    // the length at the text's end, so the piece may be shorter than drawn.
    if (coin(rng) == 1 && !text.empty()) {
      const std::size_t at =
          std::uniform_int_distribution<std::size_t>(0, text.size() - 1)(rng);
      // Every 50th round allows sought texts of up to 300 bytes; the rest allow up to 6.
      const std::size_t max = round % 50 == 0 ? 300 : 6;
      sought = text.substr(
          at, std::uniform_int_distribution<std::size_t>(0, max)(rng));
      // Flip the case of one letter so that only a folded search finds it.
      for (char& c : sought) {
        // Uppercases letters at random, second bytes included, so folding meets both character
        // starts and second bytes.
        if (c >= 'a' && c <= 'z' && coin(rng) == 1)
          c = static_cast<char>(c - 32);
      }
    } else {
      // Otherwise a random 0 to 4 byte text that may or may not occur.
      sought = RandomGbkish(
          rng, std::uniform_int_distribution<std::size_t>(0, 4)(rng));
    }
    const bool fold = coin(rng) == 1;
    std::optional<int> start = kOmitted;
    if (coin(rng) == 1) {
      // Draws from -2 to two past the end, covering negative, zero, in-range and out-of-range
      // starts.
      start = std::uniform_int_distribution<int>(
          -2, static_cast<int>(text.size()) + 2)(rng);
    }
    SCOPED_TRACE(::testing::Message()
                 << "round " << round << " text size " << text.size()
                 << " sought size " << sought.size() << " start "
                 << (start ? std::to_string(*start) : "omitted") << " fold "
                 << fold);
    // An allocation of exactly the text's size, so that a sanitizer build
    // sees any read past its end.
    const std::vector<char> buffer(text.begin(), text.end());
    // The function under test reads this exact-size buffer, while the reference reads the original
    // string.
    const std::string_view exact(buffer.data(), buffer.size());
    // ASSERT ends the test at the first disagreement, so the trace names the round that caused it.
    ASSERT_EQ(FindText(exact, sought, start, fold),
              reference::Find(text, sought, start, fold));
    ASSERT_EQ(FindTextReverse(exact, sought, start, fold),
              reference::FindReverse(text, sought, start, fold));
    // A count of -1 means all, 0 means none, and 1 to 3 limit the replacements; the count may also
    // be omitted.
    const std::optional<int> count =
        coin(rng) == 1
            ? std::optional<int>(std::uniform_int_distribution<int>(-1, 3)(rng))
            : kOmitted;
    // ReplaceText takes caseSensitive, the opposite sense of fold, hence !fold for both.
    ASSERT_EQ(ReplaceText(exact, sought, "#", start, count, !fold),
              reference::Replace(text, sought, "#", start, count, !fold));
    // A limit of -1 or 0 gives no items, 1 to 4 cap the items, and the limit may also be omitted.
    const std::optional<int> limit =
        coin(rng) == 1
            ? std::optional<int>(std::uniform_int_distribution<int>(-1, 4)(rng))
            : kOmitted;
    // SplitText takes no fold flag and matches the delimiter exactly, so the same split runs
    // whatever fold was drawn.
    ASSERT_THAT(SplitText(exact, sought, limit).Items(),
                ElementsAreArray(reference::Split(text, sought, limit)));
  }
}

// ---------------------------------------------------------------------------

struct FindCase {
  // One FindText call and its expected 1-based position, or -1.
  const char* name;
  Text text;
  Text sought;
  std::optional<int> start;
  bool ignoreCase;
  int expected;
};

// Makes gtest print only the case name, not the raw bytes of the struct.
void PrintTo(const FindCase& c, std::ostream* os) { *os << c.name; }

class FindTextTest : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindTextTest, Position) {
  const FindCase& c = GetParam();
  EXPECT_EQ(FindText(c.text, c.sought, c.start, c.ignoreCase), c.expected);
}

// An empty sought text matches at 1 for any start up to the text's end, and fails past the end or
// in an empty text. Starts of 1 or less search the whole text.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindTextTest,
    ::testing::Values(
        FindCase{"EmptySought", "abc", "", kOmitted, false, 1},
        FindCase{"EmptySoughtStart3", "abc", "", 3, false, 1},
        FindCase{"EmptySoughtStartPastEnd", "abc", "", 4, false, -1},
        FindCase{"EmptyInEmpty", "", "", kOmitted, false, -1},
        FindCase{"StartZeroIsWhole", "abcabc", "a", 0, false, 1},
        FindCase{"StartOneIsWhole", "abcabc", "a", 1, false, 1},
        FindCase{"NegativeStartIsWhole", "abcabc", "a", -5, false, 1},
        FindCase{"StartSkips", "abcabc", "a", 2, false, 4},
        FindCase{"StartAtMatch", "abcabc", "c", 6, false, 6},
        FindCase{"NotFound", "abc", "d", kOmitted, false, -1},
        FindCase{"SoughtLonger", "ab", "abc", kOmitted, false, -1},
        // "\xB0\xA1" is one character; "\xA1" at its second byte is not a
        // character start, the later lone one is.
        FindCase{"NotAtSecondByte", "\xB0\xA1\xA1\xA1", "\xA1\xA1", kOmitted,
                 false, 3},
        FindCase{"OnlyAtSecondByte",
                 "\xB0"
                 "a",
                 "a", kOmitted, false, -1},
        // A start inside a character begins the walk there.
        FindCase{"StartAtSecondByte",
                 "\xB0"
                 "a",
                 "a", 2, false, 2},
        FindCase{"DanglingLeadCompared", "ab\xB0", "\xB0", kOmitted, false, 3},
        FindCase{"IgnoreCase", "x-user-agent: y", "User-Agent:", kOmitted, true,
                 3},
        FindCase{"CaseMatters", "x-user-agent: y", "User-Agent:", kOmitted,
                 false, -1},
        // Only A-Z fold: "[" (0x5B) and "{" (0x7B) stay distinct.
        FindCase{"NoFoldOutsideLetters", "{", "[", kOmitted, true, -1},
        // 0xC1 is a lead byte: folding it would give 0xE1.
        FindCase{"NoFoldOfHighBytes",
                 "\xE1"
                 "a",
                 "\xC1"
                 "a",
                 kOmitted, true, -1},
        // Second bytes fold too when a stretch is compared.
        FindCase{"SecondBytesFold",
                 "\xB0"
                 "a",
                 "\xB0"
                 "A",
                 kOmitted, true, 1},
        FindCase{"SecondBytesExact",
                 "\xB0"
                 "a",
                 "\xB0"
                 "A",
                 kOmitted, false, -1}),
    [](const auto& param) { return std::string(param.param.name); });

// With start 4, "a:b:c" keeps only "a:b", so the last ":" found is at 2. An empty sought text
// gives 1 only when the start is omitted or leaves bytes before it.
TEST(FindTextReverseTest, Cases) {
  EXPECT_EQ(FindTextReverse("a:b:c", ":", false), 4);
  EXPECT_EQ(FindTextReverse("a:b:c", ":", 4, false), 2);
  EXPECT_EQ(FindTextReverse("a:b:c", ":", 1, false), -1);
  EXPECT_EQ(FindTextReverse("a:b:c", ":", 0, false), -1);
  EXPECT_EQ(FindTextReverse("a:b:c", "", false), 1);
  EXPECT_EQ(FindTextReverse("", "", false), -1);
  EXPECT_EQ(FindTextReverse("a:b:c", "", 1, false), -1);
  // The occurrence must lie wholly before the start.
  EXPECT_EQ(FindTextReverse("abab", "ab", 4, false), 1);
  // Start 5 leaves bytes 1 to 4, so the match at 3 lies wholly before it.
  EXPECT_EQ(FindTextReverse("abab", "ab", 5, false), 3);
  EXPECT_EQ(FindTextReverse("abAB", "ab", true), 3);
  // Overlapping occurrences all count.
  EXPECT_EQ(FindTextReverse("aaa", "aa", false), 2);
  // "\xB0:" is one character; only the last ":" starts one.
  EXPECT_EQ(FindTextReverse("a:\xB0:", ":", false), 2);
  // A lone lead byte at the end still matches when it is sought alone.
  EXPECT_EQ(FindTextReverse("ab\xB0", "\xB0", false), 3);
}

// ---------------------------------------------------------------------------

TEST(CutTest, LeftRightMid) {
  // TextLeft, TextRight and TextMid count bytes. A length of zero or less gives empty text, and a
  // length past the end is clamped. TextMid's start is 1-based, and a start of 0 or past the end
  // gives empty text; TextMid("abcdef", 5, 10) starts at "e" and clamps to "ef".
  EXPECT_EQ(TextLeft("abc", -2), "");
  EXPECT_EQ(TextLeft("abc", 0), "");
  EXPECT_EQ(TextLeft("abc", 2), "ab");
  EXPECT_EQ(TextLeft("abc", 10), "abc");
  EXPECT_EQ(TextRight("abc", 0), "");
  EXPECT_EQ(TextRight("abc", -1), "");
  EXPECT_EQ(TextRight("abc", 2), "bc");
  EXPECT_EQ(TextRight("abc", 10), "abc");
  EXPECT_EQ(TextMid("abcdef", 0, 2), "");
  EXPECT_EQ(TextMid("abcdef", 5, 10), "ef");
  EXPECT_EQ(TextMid("abcdef", 2, 3), "bcd");
  EXPECT_EQ(TextMid("abcdef", 6, 1), "f");
  EXPECT_EQ(TextMid("abcdef", 7, 1), "");
  EXPECT_EQ(TextMid("abcdef", 2, 0), "");
  EXPECT_EQ(TextMid("abcdef", 2, -1), "");
  // Byte-wise: may cut a character in half.
  EXPECT_EQ(TextLeft(kYinHao, 1), "\xD2");
  // TextLength counts bytes, so two GBK characters give 4.
  EXPECT_EQ(TextLength(kYinHao), 4);
  EXPECT_EQ(TextLength(""), 0);
}

// One SplitText call and the items expected, in order.
struct SplitCase {
  const char* name;
  Text text;
  Text delimiter;
  std::optional<int> limit;
  std::vector<Text> expected;
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class SplitTextTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTextTest, Items) {
  const SplitCase& c = GetParam();
  EXPECT_THAT(SplitText(c.text, c.delimiter, c.limit).Items(),
              ElementsAreArray(c.expected));
}

// A leading delimiter makes an empty first item, but a trailing one adds none. A limit drops the
// rest, an empty delimiter returns the whole text as one item, and a text that is only the
// delimiter gives one empty item.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitTextTest,
    ::testing::Values(
        SplitCase{
            "EmptyItemsAndTrailing", "a;;b;", ";", kOmitted, {"a", "", "b"}},
        SplitCase{"Leading", ";a", ";", kOmitted, {"", "a"}},
        SplitCase{"EmptyText", "", ";", kOmitted, {}},
        SplitCase{"LimitDropsRest", "a;b;c", ";", 2, {"a", "b"}},
        SplitCase{"LimitNotReached", "a;b", ";", 5, {"a", "b"}},
        SplitCase{"LimitZero", "a;b", ";", 0, {}},
        SplitCase{"NegativeLimit", "a;b", ";", -1, {}},
        SplitCase{"EmptyDelimiter", "a;b", "", kOmitted, {"a;b"}},
        SplitCase{"OnlyDelimiter", ";", ";", kOmitted, {""}},
        SplitCase{
            "CrLf", "a\r\nb\r\n\r\nc", "\r\n", kOmitted, {"a", "b", "", "c"}},
        SplitCase{"CaseSensitive", "aXbxc", "x", kOmitted, {"aXb", "c"}},
        // ";" as a second byte is no delimiter.
        SplitCase{
            "NotAtSecondByte", "\xB0;a;b", ";", kOmitted, {"\xB0;a", "b"}},
        SplitCase{"DanglingLeadInLastItem",
                  "a;b\xB0",
                  ";",
                  kOmitted,
                  {"a", "b\xB0"}}),
    [](const auto& param) { return std::string(param.param.name); });

// Omitting the delimiter splits at ",".
TEST(SplitTextTest, DefaultDelimiterIsComma) {
  EXPECT_THAT(SplitText("a,b").Items(), ElementsAre("a", "b"));
}

// ---------------------------------------------------------------------------

TEST(SpacesTest, TrimBoth) {
  const Text fw = kFullWidthSpace;
  const struct {
    Text text;
    Text expected;
  } cases[] = {
      {"  ab c  ", "ab c"},
      {fw + " a" + fw + "b " + fw + fw, "a" + fw + "b"},
      {"\ta\r\n", "\ta\r\n"},
      {"   ", ""},
      {fw, ""},
      {"", ""},
      // A dangling lead byte goes; the spaces before it stay.
      {" a \xB0", "a "},
      {"\xB0", ""},
      // "\xB0\xA1" then "\xA1 ": no space at all, though the bytes hold an
      // 0xA1 0xA1 pair and end in 0x20.
      {"\xB0\xA1\xA1 ", "\xB0\xA1\xA1 "},
      {"\xA1", ""},
  };
  // TrimBoth walks by characters, so 0xA1 followed by a space forms one character and is not
  // trimmed. A lone 0xA1 or 0xB0 is a dangling lead byte and is dropped. The text is streamed on
  // failure so the case shows.
  for (const auto& c : cases) {
    EXPECT_EQ(TrimBoth(c.text), c.expected) << c.text;
  }
}

TEST(SpacesTest, RemoveAllSpaces) {
  const Text fw = kFullWidthSpace;
  // Removes ASCII and full-width spaces anywhere but keeps tabs and line ends. In
  // "\xB0\xA1\xA1\xA1", the first pair is one character and the second pair is the space that
  // goes.
  EXPECT_EQ(RemoveAllSpaces(" a b" + fw + "c\t\r\n "), "abc\t\r\n");
  EXPECT_EQ(RemoveAllSpaces("a\xB0"), "a");  // dangling lead byte
  EXPECT_EQ(RemoveAllSpaces("\xB0\xA1\xA1\xA1"), "\xB0\xA1");
  EXPECT_EQ(RemoveAllSpaces(""), "");
}

TEST(ToLowerTest, OnlyCharacterStartsFold) {
  // Only A-Z at character starts are lowered; a second byte in the letter range is left as it is.
  EXPECT_EQ(ToLower("ABC xyZ"), "abc xyz");
  // "\xB0" "A" is one character; its second byte stays "A".
  EXPECT_EQ(ToLower("\xB0"
                    "AB"),
            "\xB0"
            "Ab");
  EXPECT_EQ(ToLower("A\xC1"), "a\xC1");  // dangling lead byte stays
}

// ---------------------------------------------------------------------------

struct ReplaceCase {
  // One ReplaceText call and the text expected after it.
  const char* name;
  Text text;
  Text sought;
  Text replacement;
  std::optional<int> start;
  std::optional<int> count;
  bool caseSensitive;
  Text expected;
};

void PrintTo(const ReplaceCase& c, std::ostream* os) { *os << c.name; }

class ReplaceTextTest : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceTextTest, Result) {
  const ReplaceCase& c = GetParam();
  EXPECT_EQ(ReplaceText(c.text, c.sought, c.replacement, c.start, c.count,
                        c.caseSensitive),
            c.expected);
}

// NoRescan shows that inserted text is not searched again. NoOverlap shows that the walk resumes
// past each match, so "aa" in "aaa" is replaced once. StartKeepsPrefix shows that the bytes before
// start are copied unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceTextTest,
    ::testing::Values(
        ReplaceCase{"QuotePlaceholder", "small#" + kYinHao + ">#" + kYinHao,
                    "#" + kYinHao, "\"", kOmitted, kOmitted, true,
                    "small\">\""},
        ReplaceCase{"CountZero", "aaa", "a", "b", kOmitted, 0, true, "aaa"},
        ReplaceCase{"CountNegative", "aaa", "a", "b", kOmitted, -1, true,
                    "bbb"},
        ReplaceCase{"CountTwo", "aaa", "a", "b", kOmitted, 2, true, "bba"},
        ReplaceCase{"StartKeepsPrefix", "aaa", "a", "b", 2, kOmitted, true,
                    "abb"},
        ReplaceCase{"StartPastEnd", "aaa", "a", "b", 4, kOmitted, true, "aaa"},
        ReplaceCase{"ReplacementOmitted", "a-b-c", "-", "", kOmitted, kOmitted,
                    true, "abc"},
        ReplaceCase{"EmptySought", "abc", "", "x", kOmitted, kOmitted, true,
                    "abc"},
        ReplaceCase{"NoRescan", "aa", "a", "aa", kOmitted, kOmitted, true,
                    "aaaa"},
        ReplaceCase{"NoOverlap", "aaa", "aa", "b", kOmitted, kOmitted, true,
                    "ba"},
        ReplaceCase{"CaseInsensitive", "aAa", "A", "b", kOmitted, kOmitted,
                    false, "bbb"},
        ReplaceCase{"CaseSensitive", "aAa", "A", "b", kOmitted, kOmitted, true,
                    "aba"},
        ReplaceCase{"NotAtSecondByte",
                    "\xB0"
                    "aa",
                    "a", "b", kOmitted, kOmitted, true,
                    "\xB0"
                    "ab"},
        // A dangling lead byte that the walk reaches without a match is not
        // copied; with a longer sought text it lies in the copied rest.
        ReplaceCase{"DanglingDropped", "xa\xB0", "a", "b", kOmitted, kOmitted,
                    true, "xb"},
        ReplaceCase{"DanglingReplaced", "xa\xB0", "\xB0", "b", kOmitted,
                    kOmitted, true, "xab"},
        ReplaceCase{"DanglingInRest", "xa\xB0", "ab", "c", kOmitted, kOmitted,
                    true, "xa\xB0"},
        ReplaceCase{"DanglingAfterCountUsed", "a\xB0", "a", "b", kOmitted, 1,
                    true, "b\xB0"}),
    [](const auto& param) { return std::string(param.param.name); });

// ---------------------------------------------------------------------------

TEST(NumbersTest, TextToInt) {
  // TextToInt skips leading whitespace and full-width spaces, then reads an optional sign (a
  // full-width minus counts too) and digits, full-width ones included, up to the first other
  // character. Empty or non-numeric text gives 0, and so does a sign followed by a space.
  const struct {
    Text text;
    int expected;
  } cases[] = {
      {" 8080", 8080},
      {"80abc", 80},
      {"", 0},
      {"abc", 0},
      {kFullWidth80, 80},
      {"-12", -12},
      {"+7", 7},
      {"\t\r\n 5", 5},
      {"- 5", 0},
      {kFullWidthSpace + "\xA3\xAD"
                         "3",
       -3},  // 　－3
      {"2147483647", 2147483647},
      {"2147483648", -2147483647 - 1},
      {"4294967296", 0},
      {"4294967301", 5},
      {"-4294967295", 1},
      {"99999999999999999999", static_cast<int>(UINT32_C(1661992959))},
      {"12\xB0", 12},  // dangling lead byte dropped
  };
  // Values keep their low 32 bits before becoming int: 2147483648 gives the lowest int, 4294967301
  // gives 5, "-4294967295" gives 1, and twenty nines give 1661992959.
  for (const auto& c : cases) {
    EXPECT_EQ(TextToInt(c.text), c.expected) << c.text;
  }
}

TEST(NumbersTest, ToHexText) {
  // Uppercase digits with no leading zeros; a negative number prints as its 32-bit two's
  // complement, so -1 gives FFFFFFFF.
  EXPECT_EQ(ToHexText(0), "0");
  EXPECT_EQ(ToHexText(10), "A");
  EXPECT_EQ(ToHexText(255), "FF");
  EXPECT_EQ(ToHexText(-1), "FFFFFFFF");
  EXPECT_EQ(ToHexText(5), "5");
  EXPECT_EQ(ToHexText(0x7FFFFFFF), "7FFFFFFF");
}

TEST(NumbersTest, BitwiseOr) {
  // Takes two or more ints; the lowest int OR 1 sets the low bit, giving -2147483647.
  EXPECT_EQ(BitwiseOr(1, 2), 3);
  EXPECT_EQ(BitwiseOr(1, 2, 4, 8), 15);
  EXPECT_EQ(BitwiseOr(-2147483647 - 1, 1), -2147483647);
}

TEST(SmallTextsTest, CharBlankJoinEquals) {
  // Code 0 gives empty text, and any other code gives that single byte, even 0xB0, a lead byte
  // with nothing after it.
  EXPECT_EQ(CharFromCode(0), "");
  EXPECT_EQ(CharFromCode(65), "A");
  EXPECT_EQ(CharFromCode(0xB0), "\xB0");
  // BlankText gives that many spaces; zero or a negative count gives empty text.
  EXPECT_EQ(BlankText(3), "   ");
  EXPECT_EQ(BlankText(0), "");
  EXPECT_EQ(BlankText(-3), "");
  // JoinText accepts Text, literals and string views together; empty parts add nothing.
  EXPECT_EQ(JoinText(Text("a"), "", std::string_view("bc"), Text()), "abc");
  EXPECT_TRUE(TextEquals("", Text()));
  EXPECT_TRUE(TextEquals("ab", "ab"));
  // TextEquals compares bytes exactly, so case matters.
  EXPECT_FALSE(TextEquals("ab", "AB"));
}

// ---------------------------------------------------------------------------

Bytes B(std::string_view s) { return Bytes(std::string(s)); }

TEST(BytesTest, Conversions) {
  // BytesToText stops at the first zero byte, so "ab\0cd" gives "ab" and a leading zero gives
  // empty text.
  EXPECT_EQ(BytesToText(B(std::string_view("ab\0cd", 5))), "ab");
  EXPECT_EQ(BytesToText(B(std::string_view("\0a", 2))), "");
  EXPECT_EQ(BytesToText(Bytes()), "");
  EXPECT_EQ(BytesToText(Text("abc")), "abc");
  EXPECT_EQ(TextToBytes("ab"), B("ab"));
  EXPECT_EQ(BytesLength(TextToBytes("")), 0);
  // BytesLength counts every byte, zeros included.
  EXPECT_EQ(BytesLength(B(std::string_view("a\0b", 3))), 3);
}

TEST(BytesTest, LeftBlankJoinEquals) {
  // BytesLeft clamps like TextLeft, and a count of zero or less gives an empty buffer.
  EXPECT_EQ(BytesLeft(B("abc"), 2), B("ab"));
  EXPECT_EQ(BytesLeft(B("abc"), 9), B("abc"));
  EXPECT_EQ(BytesLeft(B("abc"), 0), Bytes());
  EXPECT_EQ(BytesLeft(B("abc"), -1), Bytes());
  // BlankBytes fills with zero bytes, not spaces.
  EXPECT_EQ(BlankBytes(3), B(std::string_view("\0\0\0", 3)));
  EXPECT_EQ(BlankBytes(-1), Bytes());
  EXPECT_EQ(JoinBytes(B("a"), Bytes(), B(std::string_view("\0b", 2))),
            B(std::string_view("a\0b", 3)));
  EXPECT_TRUE(BytesEquals(Bytes(), B("")));
  // A trailing zero byte is part of the length, so "a" and "a\0" differ.
  EXPECT_FALSE(BytesEquals(B("a"), B(std::string_view("a\0", 2))));
}

TEST(BytesTest, FindBytes) {
  // The zero byte at position 3 checks that FindBytes does not stop there.
  const Bytes hay = B(std::string_view("ab\0ab", 5));
  // Returns 1-based positions; start 0 acts like 1, and a start past the end gives -1.
  EXPECT_EQ(FindBytes(hay, B("ab")), 1);
  EXPECT_EQ(FindBytes(hay, B("ab"), 2), 4);
  EXPECT_EQ(FindBytes(hay, B("ab"), 0), 1);
  EXPECT_EQ(FindBytes(hay, B(std::string_view("\0", 1))), 3);
  // An empty sought buffer gives -1, unlike FindText, where an empty sought text matches at 1.
  EXPECT_EQ(FindBytes(hay, Bytes()), -1);
  EXPECT_EQ(FindBytes(hay, B("b"), 6), -1);
  EXPECT_EQ(FindBytes(Bytes(), B("a")), -1);
  // No character walk: a match at a second byte counts.
  EXPECT_EQ(FindBytes(B("\xB0"
                        "a"),
                      B("a")),
            2);
}

TEST(BytesTest, ByteAt) {
  // 1-based, and the byte reads as unsigned, so 0xB0 gives 176 rather than a negative value.
  EXPECT_EQ(ByteAt(B("\xB0"
                     "a"),
                   1),
            0xB0);
  EXPECT_EQ(ByteAt(B("\xB0"
                     "a"),
                   2),
            'a');
}

// ---------------------------------------------------------------------------

TEST(TextArrayTest, AppendAndItems) {
  // Item is 1-based, and an appended empty text still counts as an item.
  TextArray array;
  EXPECT_EQ(array.Size(), 0);
  array.Append("a");
  array.Append("");
  EXPECT_EQ(array.Size(), 2);
  EXPECT_EQ(array.Item(1), "a");
  EXPECT_EQ(array.Item(2), "");
  EXPECT_THAT(TextArray().Items(), IsEmpty());
}

// The reports reach standard error as UTF-8.
TEST(TextArrayDeathTest, IndexGuards) {
  TextArray array;
  array.Append("a");
  // Index 0 exits with code 4 and the must-be-at-least-1 message, and an index past the size with
  // code 1; the patterns match across the report's line breaks.
  EXPECT_EXIT(array.Item(0), ::testing::ExitedWithCode(255),
              "错误代码：4.*数组成员引用下标必须大于等于1");
  EXPECT_EXIT(array.Item(2), ::testing::ExitedWithCode(255),
              "错误代码：1.*数组成员引用下标超出定义范围");
  // ByteAt uses the same two guards: past the length gives the out-of-range report, below 1 the
  // must-be-at-least-1 report.
  EXPECT_EXIT(ByteAt(B("ab"), 3), ::testing::ExitedWithCode(255),
              "数组成员引用下标超出定义范围");
  EXPECT_EXIT(ByteAt(B("ab"), -1), ::testing::ExitedWithCode(255),
              "数组成员引用下标必须大于等于1");
}

// A blank text or buffer that cannot be had ends the program with the
// out-of-memory report. The child limits its address space to make the
// request fail; AddressSanitizer's allocator does not survive such a limit.
TEST(BlankDeathTest, RequestThatCannotBeMetIsFatal) {
#if defined(__SANITIZE_ADDRESS__)
  // Skipped under AddressSanitizer, whose allocator cannot work inside the address-space limit.
  GTEST_SKIP() << "address space limit breaks AddressSanitizer";
#else
  // Sets both the soft and hard address-space limit to 512 MiB, so a 1 GiB request fails. Aborting
  // when the limit cannot be set gives a wrong exit, which the death test reports.
  auto limitAddressSpace = [] {
    const rlimit limit{512u << 20, 512u << 20};
    if (setrlimit(RLIMIT_AS, &limit) != 0) std::abort();
  };
  // 1 << 30 is 1073741824 bytes, the count the report must name.
  EXPECT_EXIT(
      {
        limitAddressSpace();
        BlankText(1 << 30);
      },
      ::testing::ExitedWithCode(255),
      "错误信息：分配 1073741824 字节内存失败!\r\n$");
  // BlankBytes goes the same way and reports the same byte count.
  EXPECT_EXIT(
      {
        limitAddressSpace();
        BlankBytes(1 << 30);
      },
      ::testing::ExitedWithCode(255), "分配 1073741824 字节内存失败!");
#endif
}

}  // namespace
}  // namespace tvcheck
