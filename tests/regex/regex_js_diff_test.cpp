// RegexObject against JavaScript's own RegExp (node): the same table of
// patterns, subjects and flags goes to both, and match counts, match texts,
// raw UTF-16 offsets, group texts and replacement results must agree.
//
// Left out of the table because PCRE2 and JavaScript part there, by choice or
// by nature:
// - "." and multi-line ^/$ treat only the line feed as a line end; JavaScript
//   also stops at CR, U+2028 and U+2029.
// - Case folding beyond the pairs JavaScript knows: PCRE2 folds the Kelvin
//   sign with k, the long s with s and the capital sharp s with the sharp s
//   (in classes, and where the pattern holds those characters; a literal s or
//   k keeps to its two ASCII cases). GBK subjects hold none of them.
// - Captures inside a repeated group: JavaScript clears them at each
//   iteration, PCRE2 keeps the last value that matched.
// - \s: JavaScript also takes non-ASCII spaces (U+00A0, U+3000, U+FEFF...).
// - "." over a surrogate pair: one character in UTF mode, two code units in
//   JavaScript (GBK subjects never hold one).
// - Syntax only one side knows: identity escapes of letters such as \K or \y,
//   PCRE2's \A \z \Q..\E \p{..} (?i) and the like; "$<name>" in
//   replacements.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "regex/regex_object.h"
#include "regex/regex_object_internal.h"
#include "text/code_page.h"

namespace tvcheck {
namespace {

struct Case {
  const char* pattern;  // UTF-8, as are the other texts
  const char* subject;
  bool caseSensitive;
  bool multiLine;
  bool global;
  const char* replacement;
};

// Defaults of the check command: case-insensitive, multi-line, global.
constexpr bool kI = false, kCs = true, kM = true, kNoM = false, kG = true,
               kOne = false;

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      // Lazy and greedy repetition.
      {R"(<b>(.*?)</b>)", "<b>x</b><b>y</b>", kI, kM, kG, "[$1]"},
      {R"(<b>(.*)</b>)", "<b>x</b><b>y</b>", kI, kM, kG, "[$1]"},
      {R"(a{2,3})", "aaaaaaa", kI, kM, kG, "<$&>"},
      {R"(a{2,3}?)", "aaaaaaa", kI, kM, kG, "<$&>"},
      {R"(\d{2,}?)", "12345", kI, kM, kG, "($&)"},
      {R"(a+?b)", "aaab ab", kI, kM, kG, "-"},
      {R"(small">(.{3,6})</span><span>(.*?)</span>)",
       "<div><span class=\"small\">更新至</span><span>第12集</span>"
       "<span>更多</span></div>",
       kI, kM, kG, "$2/$1"},
      {R"(small">(.{3,6})</span><span>(.*?)</span>)",
       "<SPAN CLASS=\"SMALL\">已完结</SPAN><SPAN>全40集</SPAN>", kI, kM, kG,
       "$'$`"},
      {R"(small">(.{3,6})</span><span>(.*?)</span>)",
       "<span class=\"small\">更新至</span><span>第1\n2集</span>", kI, kM, kG,
       "x"},
      // Alternation.
      {R"(cat|category)", "category cat", kI, kM, kG, "<$&>"},
      {R"((a)|(b))", "abc", kI, kM, kG, "[$1|$2]"},
      {R"(第(\d+)集|全(\d+)集)", "第12集 全40集", kI, kM, kG, "$1$2"},
      // Back-references.
      {R"((\w)\1)", "aabbcdd", kI, kM, kG, "$1"},
      {R"((a)\1)", "aA Aa", kI, kM, kG, "!"},
      {R"((a)\1)", "aA aa", kCs, kM, kG, "!"},
      {R"((a)?b\1)", "b ab aba", kI, kM, kG, "[$1]"},
      {R"((["'])(.*?)\1)", "say \"hi\" and 'yo'", kI, kM, kG, "$2"},
      // Word boundaries and ASCII classes.
      {R"(\bcat\b)", "cat concat cat.", kI, kM, kG, "dog"},
      {R"(\Bat)", "cat at bat", kI, kM, kG, "AT"},
      {R"(\b)", "ab 中文 cd", kI, kM, kG, "|"},
      {R"(\d+)", "第12集 第345集", kI, kM, kG, "#"},
      {R"(\w+)", "hello 世界 foo_bar9", kI, kM, kG, "<$&>"},
      {R"(\s+)", "a \t b\r\nc\f\vd", kI, kM, kG, "_"},
      {R"(\W+)", "a, b!中文 c", kI, kM, kG, "_"},
      {R"(\D+)", "12ab34中56", kI, kM, kG, "_"},
      {R"(\S+)", " a中 b ", kI, kM, kG, "[$&]"},
      // Classes.
      {R"([a-c]+)", "abcdcba", kI, kM, kG, "-"},
      {R"([^<>]+)", "<a>中文<b>", kI, kM, kG, "{$&}"},
      {R"([\d.]+)", "v1.2.3 x", kI, kM, kG, "N"},
      {R"([a-z]+)", "ABC def", kI, kM, kG, "x"},
      {R"([^]b)", "a\nb", kI, kM, kG, "X"},
      {R"(a[]b)", "ab a[]b", kI, kM, kG, "X"},
      {R"([一-龥]+)", "abc中文def更新", kI, kM, kG, "<$&>"},
      {R"([\u4e00-\u9fa5]+)", "x第12集y", kI, kM, kG, "<$&>"},
      // Anchors with and without multi-line.
      {R"(^\w+)", "ab\ncd", kI, kNoM, kG, "X"},
      {R"(^\w+)", "ab\ncd", kI, kM, kG, "X"},
      {R"(\w+$)", "ab\ncd\n", kI, kNoM, kG, "X"},
      {R"(\w+$)", "ab\ncd\n", kI, kM, kG, "X"},
      {R"(\w+$)", "ab\ncd", kI, kNoM, kG, "X"},
      {R"(^$)", "a\n\nb\n", kI, kM, kG, "E"},
      {R"(^)", "a\nb\n", kI, kM, kG, ">"},
      {R"($)", "a\nb\n", kI, kM, kG, "<"},
      {R"($)", "a\nb\n", kI, kNoM, kG, "<"},
      // "." and line feeds.
      {R"(.)", "a\nb", kI, kM, kG, "."},
      {R"(a.*b)", "a1b\na2b", kI, kM, kG, "X"},
      // Case-insensitive non-ASCII letters.
      {R"(αβγ)", "ΑΒΓ αβγ", kI, kM, kG, "x"},
      {R"(αβγ)", "ΑΒΓ αβγ", kCs, kM, kG, "x"},
      {R"(привет)", "ПРИВЕТ Привет", kI, kM, kG, "hi"},
      {R"(ａｂｃ)", "ＡＢＣ ａｂｃ", kI, kM, kG, "x"},
      {R"([а-я]+)", "ДОМ дом", kI, kM, kG, "x"},
      // Empty matches in global mode.
      {R"(x*)", "axxb", kI, kM, kG, "-"},
      {R"((?:))", "中文", kI, kM, kG, "|"},
      {R"(a*?)", "aaa", kI, kM, kG, "-"},
      {R"((a*)b)", "b ab aab", kI, kM, kG, "[$1]"},
      {R"(\d*)", "第1集22", kI, kM, kG, "<$&>"},
      // Lookahead, groups, escapes.
      {R"(\d+(?=集))", "第12集 13话", kI, kM, kG, "N"},
      {R"(a(?!b))", "ab ac ad", kI, kM, kG, "A"},
      {R"((?:ab)+)", "ababab abab", kI, kM, kG, "x"},
      {R"(((a)(b))(c))", "abc", kI, kM, kG, "$4$3$2$1"},
      {R"((a)?(b)?(c))", "c", kI, kM, kG, "[$1$2$3]"},
      {R"(\u4e2d)", "中文中", kI, kM, kG, "Z"},
      {R"(\x41)", "aA", kI, kM, kG, "B"},
      {R"(\x41)", "aA", kCs, kM, kG, "B"},
      // Case-insensitive s and k, which the engine spells as ASCII-only
      // classes, in and out of classes, escapes and groups.
      {R"(s[a-s]*K)", "Sask SASK sk", kI, kM, kG, "<$&>"},
      {R"(\bs\w*)", "Sun sky Kite", kI, kM, kG, "[$&]"},
      {R"((?=s)\w+|k+)", "xKKk Skip", kI, kM, kG, "_"},
      {R"(S{2}|\cK|[^\sk]s)", "ssS\v ks as", kI, kM, kG, "#"},
      {R"(s[a-s]*K)", "Sask SASK sk", kCs, kM, kG, "<$&>"},
      // Global off: the first match only.
      {R"(\d+)", "第12集 第345集", kI, kM, kOne, "#"},
      {R"(x*)", "axxb", kI, kM, kOne, "-"},
      {R"((b))", "abcb", kI, kM, kOne, "$$$1$0$12$01$"},
      // Replacement syntax over Chinese text.
      {R"((集))", "第1集第2集", kI, kM, kG, "$`|$'|$&|$1|$2|$$|$"},
      {R"(中)", "中文", kI, kM, kG, ""},
      // Rejected patterns.
      {R"(()", "abc", kI, kM, kG, "x"},
      {R"(a{2,1})", "aaa", kI, kM, kG, "x"},
  };
  return cases;
}

std::string Escape(std::u16string_view text) {
  std::string out;
  for (const char16_t unit : text) {
    if (unit >= 0x20 && unit <= 0x7E && unit != u'\\') {
      out.push_back(static_cast<char>(unit));
    } else {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04x",
                    static_cast<unsigned>(unit));
      out += buffer;
    }
  }
  return out;
}

std::string EscapeGbk(const Text& text) { return Escape(GbkToUtf16(text)); }

// What RegexObject finds, in the JavaScript script's line format.
std::string Ours(const Case& c) {
  RegexObject regex;
  if (!regex.Create(FromUtf8(c.pattern), FromUtf8(c.subject), c.caseSensitive,
                    c.multiLine, c.global)) {
    return "error\n";
  }
  std::ostringstream out;
  out << "count " << regex.MatchCount() << "\n";
  const int groups = regex.SubmatchCount();
  for (int i = 1; i <= regex.MatchCount(); ++i) {
    out << "match " << i << " " << RegexObjectInternals::FirstIndex(regex, i)
        << " " << EscapeGbk(regex.MatchText(i)) << "\n";
    for (int j = 1; j <= groups; ++j) {
      out << "group " << i << " " << j << " "
          << EscapeGbk(regex.SubmatchText(i, j)) << "\n";
    }
  }
  out << "replace " << EscapeGbk(regex.ReplaceMatches(FromUtf8(c.replacement)))
      << "\n";
  return out.str();
}

std::string JsonString(std::string_view utf8) {
  std::string out = "\"";
  for (const char ch : utf8) {
    const auto byte = static_cast<unsigned char>(ch);
    if (ch == '"' || ch == '\\') {
      out.push_back('\\');
      out.push_back(ch);
    } else if (byte < 0x20) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04x", byte);
      out += buffer;
    } else {
      out.push_back(ch);
    }
  }
  return out + "\"";
}

std::string CasesJson() {
  std::string json = "[\n";
  const char* separator = "";
  for (const Case& c : Cases()) {
    json += separator;
    json += "{\"pattern\":" + JsonString(c.pattern) +
            ",\"subject\":" + JsonString(c.subject) +
            ",\"caseSensitive\":" + (c.caseSensitive ? "true" : "false") +
            ",\"multiLine\":" + (c.multiLine ? "true" : "false") +
            ",\"global\":" + (c.global ? "true" : "false") +
            ",\"replacement\":" + JsonString(c.replacement) + "}";
    separator = ",\n";
  }
  return json + "\n]\n";
}

// The script's output split into one block per case, keyed by case number.
std::map<int, std::string> SplitByCase(const std::string& output) {
  std::map<int, std::string> blocks;
  std::istringstream lines(output);
  std::string line;
  int current = -1;
  while (std::getline(lines, line)) {
    if (line.rfind("case ", 0) == 0) {
      current = std::stoi(line.substr(5));
      blocks[current];
    } else if (current >= 0) {
      blocks[current] += line + "\n";
    }
  }
  return blocks;
}

TEST(RegexJsDiffTest, TableIsRepresentableInGbk) {
  for (const Case& c : Cases()) {
    for (const char* text : {c.pattern, c.subject, c.replacement}) {
      EXPECT_EQ(ToUtf8(FromUtf8(text)), text);
    }
  }
}

TEST(RegexJsDiffTest, AgreesWithJavaScriptRegExp) {
  const std::string node = TVCHECK_NODE;
  ASSERT_EQ(node.find("NOTFOUND"), std::string::npos)
      << "node is needed for this comparison";
  const std::string input = testing::TempDir() + "regex_js_diff_cases.json";
  {
    std::ofstream file(input, std::ios::binary);
    file << CasesJson();
    ASSERT_TRUE(file.good());
  }
  const std::string command =
      "'" + node + "' '" TVCHECK_REGEX_JS_REFERENCE "' '" + input + "'";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
    output.append(buffer, n);
  }
  ASSERT_EQ(pclose(pipe), 0) << output;
  std::remove(input.c_str());

  const std::map<int, std::string> theirs = SplitByCase(output);
  ASSERT_EQ(theirs.size(), Cases().size()) << output;
  for (std::size_t i = 0; i < Cases().size(); ++i) {
    const Case& c = Cases()[i];
    SCOPED_TRACE(testing::Message()
                 << "case " << i << ": /" << c.pattern << "/ over \""
                 << c.subject << "\"" << (c.caseSensitive ? "" : " i")
                 << (c.multiLine ? " m" : "") << (c.global ? " g" : "")
                 << " replace \"" << c.replacement << "\"");
    EXPECT_EQ(Ours(c), theirs.at(static_cast<int>(i)));
  }
}

}  // namespace
}  // namespace tvcheck
