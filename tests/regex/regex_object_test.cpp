#include "regex/regex_object.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "regex/regex_object_internal.h"
#include "text/code_page.h"

namespace tvcheck {
namespace {

// The pattern the check command runs over the card fragment.
constexpr char kCheckPattern[] = "small\">(.{3,6})</span><span>(.*?)</span>";

struct CardCase {
  const char* name;
  const char* fragmentUtf8;
  bool caseSensitive;
  const char* statusUtf8;
  const char* episodeUtf8;
};

void PrintTo(const CardCase& c, std::ostream* out) { *out << c.name; }

class CheckPatternTest : public testing::TestWithParam<CardCase> {};

TEST_P(CheckPatternTest, ReadsStatusAndEpisode) {
  const CardCase& c = GetParam();
  RegexObject regex;
  ASSERT_TRUE(
      regex.Create(kCheckPattern, FromUtf8(c.fragmentUtf8), c.caseSensitive));
  EXPECT_EQ(regex.SubmatchText(1, 1), FromUtf8(c.statusUtf8));
  EXPECT_EQ(regex.SubmatchText(1, 2), FromUtf8(c.episodeUtf8));
  const bool matched = *c.statusUtf8 != '\0';
  EXPECT_EQ(regex.SubmatchCount(), matched ? 2 : 0);
  EXPECT_EQ(regex.MatchCount(), matched ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cards, CheckPatternTest,
    testing::Values(
        CardCase{"Airing",
                 "<div class=\"c\"><p>简介</p><span class=\"small\">更新至</"
                 "span><span>第12集</span></div>",
                 false, "更新至", "第12集"},
        CardCase{"Finished",
                 "<span class=\"small\">已完结</span><span>全40集</span>",
                 false, "已完结", "全40集"},
        CardCase{"CapitalsInLiterals",
                 "<SPAN CLASS=\"SMALL\">更新至</SPAN><SPAN>第3集</SPAN>", false,
                 "更新至", "第3集"},
        CardCase{"CapitalsCaseSensitive",
                 "<SPAN CLASS=\"SMALL\">更新至</SPAN><SPAN>第3集</SPAN>", true,
                 "", ""},
        CardCase{"NoCard", "<div class=\"op\"><span>电视剧</span></div>", false,
                 "", ""},
        CardCase{"EpisodeAcrossLineFeed",
                 "<span class=\"small\">更新至</span><span>第12\n集</span>",
                 false, "", ""},
        CardCase{"StatusAcrossLineFeed",
                 "<span class=\"small\">更新\n至</span><span>第12集</span>",
                 false, "", ""},
        CardCase{"LazyEpisodeStopsAtFirstSpanEnd",
                 "small\">更新至</span><span>第1集</span><span>x</span>", false,
                 "更新至", "第1集"},
        CardCase{"CarriageReturnIsAnyCharacter",
                 "small\">更新至</span><span>第1\r集</span>", false, "更新至",
                 "第1\r集"}),
    [](const testing::TestParamInfo<CardCase>& param) {
      return std::string(param.param.name);
    });

TEST(RegexObjectTest, GlobalCountsEveryNonOverlappingMatch) {
  struct Case {
    const char* pattern;
    const char* subject;
    bool global;
    int count;
  };
  for (const Case& c : std::vector<Case>{{"a", "banana", true, 3},
                                         {"a", "banana", false, 1},
                                         {"ana", "banana", true, 1},
                                         {"x", "banana", true, 0},
                                         {"x", "banana", false, 0},
                                         {"x*", "abc", true, 4},
                                         {"x*", "abc", false, 1}}) {
    SCOPED_TRACE(std::string(c.pattern) + " over " + c.subject);
    RegexObject regex;
    ASSERT_TRUE(regex.Create(c.pattern, c.subject, false, true, c.global));
    EXPECT_EQ(regex.MatchCount(), c.count);
  }
}

TEST(RegexObjectTest, QuotePlaceholderStandsForADoubleQuote) {
  const Text pattern = FromUtf8("small#引号>(.{3,6})</span>");
  const Text subject = FromUtf8("<span class=\"small\">更新至</span>");

  RegexObject regex;
  ASSERT_TRUE(regex.Create(pattern, subject, false, true, true, true));
  EXPECT_EQ(regex.GetPattern(), "small\">(.{3,6})</span>");
  EXPECT_EQ(regex.SubmatchText(1, 1), FromUtf8("更新至"));

  ASSERT_TRUE(regex.Create(pattern, subject, false, true, true, false));
  EXPECT_EQ(regex.GetPattern(), pattern);
  EXPECT_EQ(regex.MatchCount(), 0);

  // The placeholder is replaced wherever it occurs, and only when asked.
  ASSERT_TRUE(
      regex.Create(FromUtf8("#引号a#引号"), "x\"a\"", false, true, true, true));
  EXPECT_EQ(regex.GetPattern(), "\"a\"");
  EXPECT_EQ(regex.MatchText(1), "\"a\"");
}

struct PositionCase {
  const char* name;
  const char* patternUtf8;
  const char* subjectUtf8;
  bool caseSensitive;
  int matchIndex;
  int submatchIndex;  // 0: MatchText
  const char* textUtf8;
  int position;
};

void PrintTo(const PositionCase& c, std::ostream* out) { *out << c.name; }

class PositionTest : public testing::TestWithParam<PositionCase> {};

TEST_P(PositionTest, SearchesTheTextFromTheUtf16Offset) {
  const PositionCase& c = GetParam();
  RegexObject regex;
  ASSERT_TRUE(regex.Create(FromUtf8(c.patternUtf8), FromUtf8(c.subjectUtf8),
                           c.caseSensitive));
  int position = 12345;
  const Text text =
      c.submatchIndex == 0
          ? regex.MatchText(c.matchIndex, &position)
          : regex.SubmatchText(c.matchIndex, c.submatchIndex, &position);
  EXPECT_EQ(text, FromUtf8(c.textUtf8));
  EXPECT_EQ(position, c.position);
  // Asking without a position gives the same text.
  EXPECT_EQ(c.submatchIndex == 0
                ? regex.MatchText(c.matchIndex)
                : regex.SubmatchText(c.matchIndex, c.submatchIndex),
            text);
}

INSTANTIATE_TEST_SUITE_P(
    Positions, PositionTest,
    testing::Values(
        PositionCase{"AtStart", "ab", "abc", false, 1, 0, "ab", 0},
        PositionCase{"AfterAscii", "ab", "xxab", false, 1, 0, "ab", 2},
        PositionCase{"AfterOneChineseCharacter", "ab", "中ab", false, 1, 0,
                     "ab", 2},
        // The search starts on the second byte of "中" and walks out of step
        // with the two-byte characters, past "ab".
        PositionCase{"OutOfStepWithTwoByteCharacters", "ab", "中文ab", false, 1,
                     0, "ab", -2},
        // The group's text is sought from the start of the whole match.
        PositionCase{"GroupFromWholeMatchStart", "a(a)", "aa", false, 1, 1, "a",
                     0},
        // The search begins one byte before the second match.
        PositionCase{"SecondMatchFoundEarlier", "a", "aa", false, 2, 0, "a", 0},
        PositionCase{"SecondGroupOfSecondMatch", "(\\w)(\\d)", "a1b2", false, 2,
                     2, "2", 3},
        // A case-sensitive pattern gets a search that ignores case, so the
        // "B" one byte earlier is taken.
        PositionCase{"CaseSensitivePatternIgnoresCaseInSearch", "b", "aBb",
                     true, 1, 0, "b", 1},
        // A case-insensitive pattern gets a case-sensitive search.
        PositionCase{"CaseInsensitivePatternRespectsCaseInSearch", "B", "Bb",
                     false, 2, 0, "b", 1},
        PositionCase{"NoSuchMatchNonEmptySubject", "a", "bab", false, 5, 0, "",
                     0},
        PositionCase{"NoSuchMatchEmptySubject", "a", "", false, 1, 0, "", -2},
        PositionCase{"NoMatchAtAll", "z", "abc", false, 1, 1, "", 0},
        PositionCase{"GroupIndexBeyondGroups", "a(b)", "xab", false, 1, 3, "",
                     0},
        PositionCase{"GroupThatTookNoPart", "a(x)?b", "ab", false, 1, 1, "", 0},
        PositionCase{"MatchIndexZero", "a", "a", false, 0, 0, "", 0},
        PositionCase{"NegativeMatchIndex", "a", "a", false, -1, 1, "", 0}),
    [](const testing::TestParamInfo<PositionCase>& param) {
      return std::string(param.param.name);
    });

TEST(RegexObjectTest, FirstIndexCountsUtf16CodeUnits) {
  RegexObject regex;
  ASSERT_TRUE(regex.Create("ab", FromUtf8("中ab中文ab")));
  EXPECT_EQ(RegexObjectInternals::FirstIndex(regex, 1), 1);
  EXPECT_EQ(RegexObjectInternals::FirstIndex(regex, 2), 5);
  EXPECT_EQ(RegexObjectInternals::FirstIndex(regex, 3), -1);
}

void ExpectEmpty(const RegexObject& regex, int emptyPosition) {
  EXPECT_EQ(regex.MatchCount(), 0);
  EXPECT_EQ(regex.SubmatchCount(), 0);
  int position = 12345;
  EXPECT_EQ(regex.MatchText(1, &position), "");
  EXPECT_EQ(position, emptyPosition);
  position = 12345;
  EXPECT_EQ(regex.SubmatchText(1, 1, &position), "");
  EXPECT_EQ(position, emptyPosition);
}

TEST(RegexObjectTest, EveryQueryBeforeCreateIsEmpty) {
  const RegexObject regex;
  EXPECT_EQ(regex.GetPattern(), "");
  EXPECT_EQ(regex.ReplaceMatches("x"), "");
  ExpectEmpty(regex, -2);
}

TEST(RegexObjectTest, RejectedPatternFailsQuietlyAndLaterCreateStartsAfresh) {
  RegexObject regex;
  ASSERT_TRUE(regex.Create("b", "abc"));
  ASSERT_EQ(regex.MatchCount(), 1);

  for (const char* rejected : {"(", "a[", "*a", "a{2,1}", "(?<n>a)(?<n>b)"}) {
    SCOPED_TRACE(rejected);
    EXPECT_FALSE(regex.Create(rejected, "abc"));
    ExpectEmpty(regex, 0);
    EXPECT_EQ(regex.ReplaceMatches("x"), "");
    // The pattern was handed to the engine; only running it failed.
    EXPECT_EQ(regex.GetPattern(), rejected);
  }

  ASSERT_TRUE(regex.Create("(c)", "abc"));
  EXPECT_EQ(regex.MatchCount(), 1);
  EXPECT_EQ(regex.SubmatchText(1, 1), "c");
  EXPECT_EQ(regex.ReplaceMatches("[$1]"), "ab[c]");
}

TEST(RegexObjectTest, SecondCreateReplacesPatternFlagsAndSubject) {
  RegexObject regex;
  ASSERT_TRUE(regex.Create("(A)", "xxa", true, true, false));
  EXPECT_EQ(regex.MatchCount(), 0);
  ASSERT_TRUE(regex.Create("a", "aXa"));
  EXPECT_EQ(regex.GetPattern(), "a");
  EXPECT_EQ(regex.MatchCount(), 2);
  EXPECT_EQ(regex.SubmatchCount(), 0);
  int position = 0;
  EXPECT_EQ(regex.MatchText(2, &position), "a");
  EXPECT_EQ(position, 2);
  EXPECT_EQ(regex.ReplaceMatches("-"), "-X-");
}

TEST(RegexObjectTest, SamePatternAgainWithOtherFlagsIsCompiledForThem) {
  RegexObject regex;
  ASSERT_TRUE(regex.Create("^A.$", "x\nab\nAC"));
  EXPECT_EQ(regex.MatchCount(), 2);
  ASSERT_TRUE(regex.Create("^A.$", "x\nab\nAC", true));
  EXPECT_EQ(regex.MatchCount(), 1);
  ASSERT_TRUE(regex.Create("^A.$", "x\nab\nAC", true, false));
  EXPECT_EQ(regex.MatchCount(), 0);
  ASSERT_TRUE(regex.Create("^A.$", "x\nab\nAC", false, true, false));
  EXPECT_EQ(regex.MatchCount(), 1);
  ASSERT_TRUE(regex.Create("^A.$", "AB"));
  EXPECT_EQ(regex.MatchText(1), "AB");
}

TEST(RegexObjectTest, CopySharesResultsAndLivesOnItsOwn) {
  auto original = std::make_unique<RegexObject>();
  ASSERT_TRUE(original->Create("(\\d+)", FromUtf8("第12集 第13集")));
  RegexObject copy(*original);
  original.reset();
  EXPECT_EQ(copy.MatchCount(), 2);
  EXPECT_EQ(copy.SubmatchText(2, 1), "13");
  EXPECT_EQ(copy.GetPattern(), "(\\d+)");
  EXPECT_EQ(copy.ReplaceMatches("<$1>"), FromUtf8("第<12>集 第<13>集"));
  int position = 0;
  EXPECT_EQ(copy.MatchText(2), "13");
  copy.MatchText(2, &position);
  EXPECT_EQ(position, 9);

  RegexObject other;
  other = copy;
  ASSERT_TRUE(copy.Create("x", "y"));
  EXPECT_EQ(copy.MatchCount(), 0);
  EXPECT_EQ(other.MatchCount(), 2);
  EXPECT_EQ(other.SubmatchText(1, 1), "12");
  const RegexObject& self = other;
  other = self;
  EXPECT_EQ(other.MatchCount(), 2);
}

TEST(RegexObjectTest, ReplaceMatchesUsesJavaScriptReplacementSyntax) {
  struct Case {
    const char* pattern;
    const char* subjectUtf8;
    bool global;
    const char* replacementUtf8;
    const char* resultUtf8;
  };
  for (const Case& c : std::vector<Case>{
           {"(\\w+) (\\w+)", "hello world", true, "$2 $1", "world hello"},
           {"o", "foo", true, "0", "f00"},
           {"o", "foo", false, "0", "f0o"},
           {"b", "abc", true, "[$`|$&|$']", "a[a|b|c]c"},
           {"b", "abc", true, "$$", "a$c"},
           {"b", "abc", true, "$", "a$c"},
           {"b", "abc", true, "$x$", "a$x$c"},
           {"(b)", "abc", true, "$0", "a$0c"},
           {"(b)", "abc", true, "$12", "ab2c"},
           {"(b)", "abc", true, "$01", "abc"},
           {"(b)", "abc", true, "$2", "a$2c"},
           {"(b)(x)?", "abc", true, "[$2]", "a[]c"},
           {"x*", "ab", true, "-", "-a-b-"},
           {"集", "第1集第2集", true, "话", "第1话第2话"},
           {"z", "abc", true, "-", "abc"},
           {"", "", true, "x", "x"}}) {
    SCOPED_TRACE(std::string(c.pattern) + " / " + c.replacementUtf8);
    RegexObject regex;
    ASSERT_TRUE(regex.Create(FromUtf8(c.pattern), FromUtf8(c.subjectUtf8),
                             false, true, c.global));
    const int count = regex.MatchCount();
    EXPECT_EQ(regex.ReplaceMatches(FromUtf8(c.replacementUtf8)),
              FromUtf8(c.resultUtf8));
    // Replacing changes neither the matches nor the subject.
    EXPECT_EQ(regex.MatchCount(), count);
    EXPECT_EQ(regex.ReplaceMatches(FromUtf8(c.replacementUtf8)),
              FromUtf8(c.resultUtf8));
  }
}

// Patterns that backtrack exponentially over a run of "a"s hit the engine's
// limits: the run stops there, keeping what it found before, and Create still
// succeeds. (Without limits these would take minutes; ctest's timeout would
// catch a hang.)
TEST(RegexObjectTest, PathologicalPatternEndsQuietlyWithNoFurtherMatch) {
  struct Case {
    const char* pattern;
    int count;
  };
  const std::string subject = "x" + std::string(40, 'a') + "!";
  for (const Case& c : std::vector<Case>{
           {"(a+)+$", 0},
           // The "x" at the start is found before the runaway attempt.
           {"(x)|(a|aa)+$", 1},
           {"(x)|((a*)*)+b", 1},
           {"(a|aa)+c|x", 1},
           // The "!" at the end is never reached: the limit ends the run.
           {"(a|aa)+c|!", 0}}) {
    SCOPED_TRACE(c.pattern);
    RegexObject regex;
    ASSERT_TRUE(regex.Create(c.pattern, subject));
    EXPECT_EQ(regex.MatchCount(), c.count);
    EXPECT_EQ(regex.MatchText(1), c.count == 1 ? "x" : "");
  }
}

// "(a+)+c" fails over a run of 21 "a"s only after nearly as many steps as
// one attempt may take; the empty alternative then matches. So every place
// is an expensive empty match.
constexpr char kNearLimitPattern[] = "(a+)+c|";

std::string RunsOfA(std::size_t size) {
  std::string subject;
  while (subject.size() < size) subject += std::string(21, 'a') + "!";
  subject.resize(size);
  return subject;
}

// The empty matches found lie at 0, 1, 2, ... in order, and replacing puts
// the replacement before each of those places.
void ExpectEmptyMatchesFromTheStart(const RegexObject& regex,
                                    const std::string& subject) {
  std::string replaced;
  for (int m = 1; m <= regex.MatchCount(); ++m) {
    ASSERT_EQ(RegexObjectInternals::FirstIndex(regex, m), m - 1);
    ASSERT_EQ(regex.MatchText(m), "");
    replaced += "#";
    if (m <= static_cast<int>(subject.size())) replaced += subject[m - 1];
  }
  const auto count = static_cast<std::size_t>(regex.MatchCount());
  if (count < subject.size()) replaced += subject.substr(count);
  EXPECT_EQ(regex.ReplaceMatches("#"), replaced);
}

TEST(RegexObjectTest, NearLimitAttemptAtEveryPlaceStillMatches) {
  const std::string subject = RunsOfA(22);
  RegexObject regex;
  ASSERT_TRUE(regex.Create(kNearLimitPattern, subject));
  EXPECT_EQ(regex.MatchCount(), 23);
  ExpectEmptyMatchesFromTheStart(regex, subject);
}

// Over a long subject the attempts together reach the run's budget: the run
// ends there with the matches found so far, as a single attempt's limit
// would end it, and ReplaceMatches stops at the same place.
TEST(RegexObjectTest, GlobalRunEndsAtItsBudgetKeepingEarlierMatches) {
  const std::string subject = RunsOfA(40 * 1024);
  RegexObject regex;
  ASSERT_TRUE(regex.Create(kNearLimitPattern, subject));
  EXPECT_GT(regex.MatchCount(), 22);
  EXPECT_LT(regex.MatchCount(), static_cast<int>(subject.size()) + 1);
  ExpectEmptyMatchesFromTheStart(regex, subject);
}

// The budget also holds within the engine's own search, which may walk
// many expensive start places before it finds anything: the "x" at the end
// is never reached.
TEST(RegexObjectTest, SearchOverManyExpensivePlacesEndsAtTheBudget) {
  RegexObject regex;
  ASSERT_TRUE(regex.Create("(a+)+c|x", RunsOfA(40 * 1024) + "x"));
  EXPECT_EQ(regex.MatchCount(), 0);
  // Within the budget the same search finds it.
  ASSERT_TRUE(regex.Create("(a+)+c|x", RunsOfA(22) + "x"));
  EXPECT_EQ(regex.MatchCount(), 1);
}

TEST(RegexObjectTest, FindsCardAtEndOfLargeFragmentWithManyNearMisses) {
  std::string fragment;
  while (fragment.size() < 256 * 1024) {
    fragment += FromUtf8(
        "<div class=\"smaller\"><span class=\"small-title\">电视剧</span>"
        "<span>简介 small\"> sma</span></div>\n");
  }
  fragment +=
      FromUtf8("<span class=\"small\">已完结</span><span>全36集</span>");
  RegexObject regex;
  ASSERT_TRUE(regex.Create(kCheckPattern, fragment));
  EXPECT_EQ(regex.MatchCount(), 1);
  EXPECT_EQ(regex.SubmatchText(1, 1), FromUtf8("已完结"));
  EXPECT_EQ(regex.SubmatchText(1, 2), FromUtf8("全36集"));
}

}  // namespace
}  // namespace tvcheck

namespace tvcheck {
namespace {

// Two ways of writing one expression must answer every question alike.
void ExpectSameAnswers(const std::string& pattern, const std::string& twin,
                       const std::string& subject, bool caseSensitive,
                       bool multiLine, bool global) {
  RegexObject one;
  RegexObject other;
  const bool created =
      one.Create(pattern, subject, caseSensitive, multiLine, global);
  ASSERT_EQ(other.Create(twin, subject, caseSensitive, multiLine, global),
            created);
  const std::string where = testing::PrintToString(pattern) + " over " +
                            testing::PrintToString(subject);
  ASSERT_EQ(one.MatchCount(), other.MatchCount()) << where;
  ASSERT_EQ(one.SubmatchCount(), other.SubmatchCount()) << where;
  for (int m = 1; m <= one.MatchCount(); ++m) {
    int onePosition = 0;
    int otherPosition = 0;
    ASSERT_EQ(one.MatchText(m, &onePosition),
              other.MatchText(m, &otherPosition))
        << where;
    ASSERT_EQ(onePosition, otherPosition) << where;
    ASSERT_EQ(RegexObjectInternals::FirstIndex(one, m),
              RegexObjectInternals::FirstIndex(other, m))
        << where;
    for (int g = 1; g <= one.SubmatchCount(); ++g) {
      ASSERT_EQ(one.SubmatchText(m, g), other.SubmatchText(m, g)) << where;
    }
  }
  ASSERT_EQ(one.ReplaceMatches("[$&]"), other.ReplaceMatches("[$&]")) << where;
}

// A small generator of test inputs with a fixed seed.
class Draw {
 public:
  explicit Draw(std::uint32_t seed) : seed_(seed) {}
  std::uint32_t Below(std::uint32_t range) {
    seed_ = seed_ * 1103515245u + 12345u;
    return (seed_ >> 16) % range;
  }
  const std::string& From(const std::vector<std::string>& items) {
    return items[Below(static_cast<std::uint32_t>(items.size()))];
  }
  std::string Subject(const std::vector<std::string>& pieces,
                      std::uint32_t maxPieces) {
    std::string subject;
    const std::uint32_t count = Below(maxPieces);
    for (std::uint32_t i = 0; i < count; ++i) subject += From(pieces);
    return subject;
  }

 private:
  std::uint32_t seed_;
};

// A pattern that begins with a plain literal is matched by first searching
// for that literal. Putting "(?:)" in front changes no match but turns the
// search off, so the two must agree on every question.
TEST(RegexObjectTest, LeadingLiteralSearchChangesNoResult) {
  const std::vector<std::string> heads = {"ab", "aB", "small", "sk", "a", "ba"};
  const std::vector<std::string> tails = {
      "",      "(b*)", "(.)",   "c?",     "(x|b)", "$",      "\\b",
      "(.*?)", "[k]",  "(?=a)", "(?<=a)", "\\d+",  "(a)\\1", "\\s*"};
  const std::vector<std::string> pieces = {"a",
                                           "b",
                                           "ab",
                                           "AB",
                                           "Small",
                                           "small\">",
                                           "sk",
                                           "SK",
                                           "c",
                                           " ",
                                           "\n",
                                           "1",
                                           "x",
                                           FromUtf8("第"),
                                           FromUtf8("集"),
                                           "\xA1\xA1",
                                           "\x81"};
  Draw draw(3);
  for (int n = 0; n < 3000; ++n) {
    const std::string pattern = draw.From(heads) + draw.From(tails);
    const std::string subject = draw.Subject(pieces, 40);
    const bool caseSensitive = draw.Below(2) == 0;
    const bool multiLine = draw.Below(2) == 0;
    const bool global = draw.Below(4) != 0;
    ExpectSameAnswers(pattern, "(?:)" + pattern, subject, caseSensitive,
                      multiLine, global);
    if (HasFatalFailure()) return;
  }
}

// The engine's own search goes through a long subject a stretch of start
// places at a time, with limits that grow where a place needs more steps.
// An alternative "\G" that is never needed turns that off without changing
// any match, so the two must agree on every question.
TEST(RegexObjectTest, SearchInStretchesChangesNoResult) {
  const std::vector<std::string> patterns = {
      "b",        "(a+)+c",   "(a+)+b", "x|(a+)+c", "\\d+",
      "a*",       "(a|b)\\1", "$",      "^a",       "(?<=b)a",
      "[^a]a{9}", "(.*?)x",   "\\bab",  "(?=b)",    "b(a|aa)+b"};
  // Runs of "a" (nine at most) make some places cost hundreds or thousands
  // of steps, never so many that the run's budget comes into play.
  const std::vector<std::string> pieces = {
      "b",   "x",        "1",
      "\n",  " ",        "AB",
      "ba",  "aaaa1",    std::string(9, 'a') + "b",
      "a c", "\xA1\xA1", FromUtf8("第")};
  Draw draw(11);
  for (int n = 0; n < 400; ++n) {
    const std::string pattern = draw.From(patterns);
    const std::string subject = draw.Subject(pieces, 600);
    const bool caseSensitive = draw.Below(2) == 0;
    const bool multiLine = draw.Below(2) == 0;
    const bool global = draw.Below(4) != 0;
    ExpectSameAnswers("(?:)" + pattern, "(?:|\\G)" + pattern, subject,
                      caseSensitive, multiLine, global);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace tvcheck
