/*
 * Tests the conversions between GBK, UTF-8 and little-endian UTF-16 byte strings. There are fixed
 * cases for each direction, round trips over every single byte and every double-byte GBK code, and
 * cross-checks of the fast paths against a slower reference. GbkToUtf16 decodes a text through a
 * pair table once it reaches internal::gbkPairTableFrom bytes, and through the converter
 * otherwise; PairTableFrom moves that threshold so both ways run on the same inputs. Utf8ToAnsi is
 * checked against converting to UTF-16 first and then calling Utf16ToGbk, and the last test runs
 * both directions on four threads at once.
 */
#include "text/code_page.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "text/text_internal.h"

namespace tvcheck {
namespace {

// GBK and UTF-8 forms of the texts used below.
const std::string kGbkFinished = "\xD2\xD1\xCD\xEA\xBD\xE1";  // 已完结
const std::string kUtf8Finished = "\xE5\xB7\xB2\xE5\xAE\x8C\xE7\xBB\x93";
const std::string kGbkTv = "\xB5\xE7\xCA\xD3";  // 电视
const std::string kUtf8Tv = "\xE7\x94\xB5\xE8\xA7\x86";
const std::string kGbkEAcute = "\xA8\xA6";  // é

// Packs UTF-16 units low byte first, the layout the wide Bytes use: unit 0x7535 becomes the bytes
// 0x35, 0x75.
Bytes Units(std::initializer_list<char16_t> units) {
  std::string bytes;
  for (char16_t unit : units) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return Bytes(bytes);
}

std::u16string UnitsOf(const Bytes& wide) {
  std::u16string units;
  // Reads the pairs back; a trailing odd byte is dropped because i + 1 must stay inside the data.
  for (std::size_t i = 0; i + 1 < wide.data.size(); i += 2) {
    units += static_cast<char16_t>(
        static_cast<unsigned char>(wide.data[i]) |
        (static_cast<unsigned char>(wide.data[i + 1]) << 8));
  }
  return units;
}

struct ConversionCase {
  const char* name;
  std::string in;
  std::string out;
};

// Lets gtest print a failing case by its name instead of its bytes.
void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.name; }

class AnsiToUtf8Test : public testing::TestWithParam<ConversionCase> {};

TEST_P(AnsiToUtf8Test, Converts) {
  EXPECT_EQ(AnsiToUtf8(GetParam().in), GetParam().out);
}

// In AnsiToUtf8, a lead byte at the very end becomes one replacement character, and so does a lead
// followed by a byte that cannot trail it; the following byte is then read on its own as the ASCII
// "0". The first zero byte ends the text.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnsiToUtf8Test,
    testing::Values(
        ConversionCase{"Empty", "", ""},
        ConversionCase{"AsciiUnchanged", "Ab-9 ~?\t", "Ab-9 ~?\t"},
        ConversionCase{"Chinese", kGbkFinished, kUtf8Finished},
        ConversionCase{"EuroSign", "\x80", "\xE2\x82\xAC"},
        ConversionCase{"ByteFF", "\xFF", "\xEF\xA3\xB5"},  // U+F8F5
        ConversionCase{"UserDefinedArea", "\xAA\xA1", "\xEE\x80\x80"},
        ConversionCase{"DanglingLeadByte", "a\x81", "a\xEF\xBF\xBD"},
        ConversionCase{"IllegalTrailByte", "\x81\x30",
                       "\xEF\xBF\xBD"
                       "0"},
        ConversionCase{"StopsAtZero", std::string("ab\0cd", 5), "ab"}),
    [](const auto& tc) { return std::string(tc.param.name); });

class Utf8ToAnsiTest : public testing::TestWithParam<ConversionCase> {};

TEST_P(Utf8ToAnsiTest, Converts) {
  const Bytes out = Utf8ToAnsi(Bytes(GetParam().in));
  EXPECT_EQ(out.data, GetParam().out);
}

// Utf8ToAnsi keeps zero bytes, unlike AnsiToUtf8. It replaces each malformed byte, and each
// character GBK lacks, with "?": an encoded surrogate gives one "?" per byte, while a truncated
// sequence gives just one. A base letter followed by combining marks is composed before lookup,
// one mark at a time.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8ToAnsiTest,
    testing::Values(
        ConversionCase{"Empty", "", ""},
        ConversionCase{"AsciiUnchanged", "<div class=\"a\">x</div>",
                       "<div class=\"a\">x</div>"},
        // Four bytes and no terminator after them.
        ConversionCase{"Chinese", kUtf8Tv, kGbkTv},
        ConversionCase{"ZeroByteKept", std::string("a\0\xE7\x94\xB5", 5),
                       std::string("a\0\xB5\xE7", 4)},
        // GBK has no byte-order mark: it becomes "?" like any other
        // character GBK lacks, rather than vanishing.
        ConversionCase{"ByteOrderMark", "\xEF\xBB\xBFok", "?ok"},
        ConversionCase{"EuroSign", "\xE2\x82\xAC", "\x80"},
        ConversionCase{"PrivateUseToFF", "\xEF\xA3\xB5", "\xFF"},
        ConversionCase{"Korean", "a\xEA\xB0\x80z", "a?z"},
        ConversionCase{"Emoji", "\xF0\x9F\x98\x80", "?"},
        ConversionCase{"TruncatedSequence", "\xE7\x94", "?"},
        ConversionCase{"MalformedBeforeAscii", "\xC3(", "?("},
        ConversionCase{"StrayContinuationBytes", "\x80\x80", "??"},
        ConversionCase{"EncodedSurrogate", "\xED\xA0\x80", "???"},
        ConversionCase{"ComposedMark", "e\xCC\x81", kGbkEAcute},
        ConversionCase{"ComposedAfterChinese", kUtf8Tv + "e\xCC\x81",
                       kGbkTv + kGbkEAcute},
        ConversionCase{"TwoMarksComposeInTurn", "u\xCC\x88\xCC\x81",
                       "\xA8\xB6"},  // ǘ
        ConversionCase{"MarkWithoutComposite", "x\xCC\x81", "x?"},
        // ḿ exists in Unicode but not in GBK: both parts stay separate.
        ConversionCase{"CompositeGbkLacks", "m\xCC\x81", "m?"},
        // Only base + mark pairs are composed: a compatibility ideograph
        // keeps its own GBK code even when the text holds a mark.
        ConversionCase{"CompatibilityIdeographKept",
                       "\xEF\xA8\x8C"
                       "e\xCC\x81",
                       "\xFE\x40\xA8\xA6"}),
    [](const auto& tc) { return std::string(tc.param.name); });

// k ASCII bytes give k units plus one zero unit, that is 2k + 2 bytes: 7 bytes give 16, with each
// 'x' stored low byte first.
TEST(AnsiToWideTest, AsciiGivesUnitsAndOneZeroUnit) {
  for (int k : {1, 2, 7, 100}) {
    const Bytes wide = AnsiToWide(std::string(k, 'x'), kCodePageGbk);
    ASSERT_EQ(BytesLength(wide), 2 * k + 2) << k;
    EXPECT_EQ(wide.data.substr(2 * k), std::string(2, '\0'));
    EXPECT_EQ(wide.data.substr(0, 2), std::string("x\0", 2));
  }
}

// GBK, the ANSI code page and an unknown number such as 1252 all read GBK, while the default
// argument and kCodePageUtf8 read UTF-8. An empty input gives empty Bytes with no terminator.
TEST(AnsiToWideTest, CodePages) {
  EXPECT_EQ(AnsiToWide("", kCodePageGbk), Bytes());
  EXPECT_EQ(AnsiToWide(kGbkTv, kCodePageGbk), Units({0x7535, 0x89C6, 0}));
  EXPECT_EQ(AnsiToWide(kGbkTv, kCodePageAnsi), Units({0x7535, 0x89C6, 0}));
  EXPECT_EQ(AnsiToWide("\x80\xFF", kCodePageGbk), Units({0x20AC, 0xF8F5, 0}));
  // The default code page reads UTF-8.
  EXPECT_EQ(AnsiToWide(kUtf8Tv), Units({0x7535, 0x89C6, 0}));
  EXPECT_EQ(AnsiToWide("\xFF", kCodePageUtf8), Units({0xFFFD, 0}));
  // Other code pages are read as GBK.
  EXPECT_EQ(AnsiToWide(kGbkTv, 1252), Units({0x7535, 0x89C6, 0}));
}

// Conversion stops at the first zero unit, and input without a terminator still converts every
// unit.
TEST(WideToAnsiTest, ReadsUpToTheFirstZeroUnit) {
  EXPECT_EQ(WideToAnsi(Bytes(), kCodePageUtf8), "");
  EXPECT_EQ(WideToAnsi(Units({0}), kCodePageGbk), "");
  EXPECT_EQ(WideToAnsi(Units({'a', 'b', 0, 'c', 0}), kCodePageGbk), "ab");
  EXPECT_EQ(WideToAnsi(Units({'a', 'b'}), kCodePageGbk), "ab");
}

// The default code page writes GBK, where a lone surrogate, a byte-order mark or Hangul each
// become one "?"; UTF-8 writes a lone surrogate as the replacement character instead.
TEST(WideToAnsiTest, CodePages) {
  const Bytes tv = Units({0x7535, 0x89C6, 0});
  EXPECT_EQ(WideToAnsi(tv), kGbkTv);
  EXPECT_EQ(WideToAnsi(tv, kCodePageGbk), kGbkTv);
  EXPECT_EQ(WideToAnsi(tv, kCodePageUtf8), kUtf8Tv);
  EXPECT_EQ(WideToAnsi(Units({0x20AC, 0xF8F5, 0})), "\x80\xFF");
  EXPECT_EQ(WideToAnsi(Units({0xAC00, 0xFEFF, 0xD800, 'x', 0})), "???x");
  EXPECT_EQ(WideToAnsi(Units({0xD800, 0}), kCodePageUtf8), "\xEF\xBF\xBD");
  EXPECT_EQ(WideToAnsi(Units({'e', 0x0301, 0})), kGbkEAcute);
  // UTF-8 writes every character, so nothing is composed on that way.
  EXPECT_EQ(WideToAnsi(Units({'e', 0x0301, 0}), kCodePageUtf8), "e\xCC\x81");
  // Korean needs three UTF-8 bytes per character but one "?" in GBK; the
  // UTF-8 result is complete nonetheless.
  EXPECT_EQ(WideToAnsi(Units({0xAC00, 0xAC00, 0xAC00, 0}), kCodePageUtf8),
            "\xEA\xB0\x80\xEA\xB0\x80\xEA\xB0\x80");
}

// Unlike AnsiToWide, no zero unit is appended. Zero bytes and a byte-order mark pass through as
// units, a malformed byte gives 0xFFFD, and a character beyond the BMP gives a surrogate pair.
TEST(Utf8ToWideTest, UnitsWithoutTerminator) {
  EXPECT_EQ(Utf8ToWide(Bytes()), Bytes());
  EXPECT_EQ(Utf8ToWide(Bytes(kUtf8Tv)), Units({0x7535, 0x89C6}));
  EXPECT_EQ(Utf8ToWide(Bytes("\xEF\xBB\xBF"
                             "a")),
            Units({0xFEFF, 'a'}));
  EXPECT_EQ(Utf8ToWide(Bytes(std::string("a\0b", 3))), Units({'a', 0, 'b'}));
  EXPECT_EQ(Utf8ToWide(Bytes("\xC3(")), Units({0xFFFD, '('}));
  EXPECT_EQ(Utf8ToWide(Bytes("\xF0\x9F\x98\x80")), Units({0xD83D, 0xDE00}));
}

// Bytes 1 to 0x7F map to themselves in both directions; zero is left out because AnsiToUtf8 stops
// at it.
TEST(CodePageTest, SingleBytesRoundTrip) {
  for (int b = 1; b < 0x80; ++b) {
    const std::string one(1, static_cast<char>(b));
    EXPECT_EQ(AnsiToUtf8(one), one) << b;
    EXPECT_EQ(Utf8ToAnsi(Bytes(one)).data, one) << b;
  }
}

TEST(CodePageTest, EveryDoubleByteGbkCharacterRoundTrips) {
  int checked = 0;
  // Lead bytes run from 0x81 to 0xFE and trail bytes from 0x40 to 0xFE without 0x7F, which gives
  // 126 × 190 = 23940 pairs.
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      const std::string gbk{static_cast<char>(lead), static_cast<char>(trail)};
      const std::u16string units = GbkToUtf16(gbk);
      // Each pair decodes to exactly one unit, either a character or 0xFFFD.
      ASSERT_EQ(units.size(), 1u);
      if (units[0] == 0xFFFD) continue;  // unassigned in the table
      ++checked;
      ASSERT_EQ(Utf16ToGbk(units), gbk) << lead << " " << trail;
      // The pair must also survive the trip through UTF-8, not just through UTF-16.
      ASSERT_EQ(Utf8ToAnsi(Bytes(AnsiToUtf8(gbk))).data, gbk);
    }
  }
  // Requiring more than 20000 assigned pairs catches a table that decodes most pairs to 0xFFFD,
  // which would otherwise pass by skipping them.
  EXPECT_GT(checked, 20000);
}

// GbkToUtf16 decodes plain text through its own pair table and widening; the
// converter itself (behind AnsiToWide) must agree on every input, malformed
// and dangling bytes included.
std::u16string ConverterUnits(const std::string& gbk) {
  const Bytes wide = AnsiToWide(gbk, kCodePageGbk);
  // Each two bytes of the wide result become one unit.
  std::u16string units(wide.data.size() / 2, u'\0');
  std::memcpy(units.data(), wide.data.data(), units.size() * 2);
  // AnsiToWide ends with one zero unit, which GbkToUtf16's result does not have.
  if (!units.empty()) units.pop_back();  // the terminator
  return units;
}

std::vector<std::string> DecodingCases() {
  std::vector<std::string> texts;
  // Every one-byte and two-byte text without a zero byte, 255 + 255 × 255 = 65280 texts, comes
  // before the random ones.
  for (int first = 1; first < 0x100; ++first) {
    texts.push_back(std::string(1, static_cast<char>(first)));
    for (int second = 1; second < 0x100; ++second) {
      texts.push_back({static_cast<char>(first), static_cast<char>(second)});
    }
  }
  // Mixed runs: ASCII, valid pairs, stray high bytes and dangling leads, long
  // enough to reach the vector paths.
  std::uint32_t seed = 11;
  // A fixed seed gives the same texts on every run, so a failure repeats.
  const auto next = [&seed](std::uint32_t range) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % range;
  };
  for (int n = 0; n < 3000; ++n) {
    std::string text;
    const std::uint32_t pieces = next(80);
    for (std::uint32_t i = 0; i < pieces; ++i) {
      // Five kinds of piece: an ASCII letter run of 0 to 39 bytes, a valid pair sequence, a stray
      // high byte, a byte from 0x40 to 0x7F that can follow a lead as a trail, and any nonzero
      // ASCII byte.
      switch (next(5)) {
        case 0:
          text.append(next(40), static_cast<char>('a' + next(26)));
          break;
        case 1:
          text += "\xB5\xDA\xBC\xAF";  // 第集
          break;
        case 2:
          text.push_back(static_cast<char>(0x80 + next(128)));
          break;
        case 3:
          text.push_back(static_cast<char>(0x40 + next(64)));
          break;
        default:
          text.push_back(static_cast<char>(1 + next(127)));
          break;
      }
    }
    texts.push_back(text);
  }
  return texts;
}

// Sets which texts GbkToUtf16 decodes through its pair table while alive.
class PairTableFrom {
 public:
  // Saves the current threshold and sets a new one; the destructor restores the old one, even when
  // an assertion ends the test early.
  explicit PairTableFrom(std::size_t size) : old_(internal::gbkPairTableFrom) {
    internal::gbkPairTableFrom = size;
  }
  ~PairTableFrom() { internal::gbkPairTableFrom = old_; }

 private:
  std::size_t old_;
};

TEST(CodePageTest, FastDecodingAgreesWithTheConverter) {
  // A threshold of 0 sends every text, even a one-byte one, through the pair table.
  const PairTableFrom everyText(0);
  for (const std::string& text : DecodingCases()) {
    ASSERT_EQ(GbkToUtf16(text), ConverterUnits(text))
        << testing::PrintToString(text);
  }
}

// Short texts go to the converter directly; the answer is the same either
// way, at any length around the switch.
TEST(CodePageTest, ShortTextsDecodeAsLongOnesDo) {
  std::vector<std::string> texts = DecodingCases();
  const std::string mixed =
      "\xB5\xDA"
      "12\xBC\xAF card \xFF\x81";
  std::string longer;
  while (longer.size() < 40000) longer += mixed;
  // Lengths on both sides of 16384 bytes and well beyond, built from a mixed piece that ends in a
  // stray byte and a dangling lead.
  for (std::size_t n : {1000u, 16383u, 16384u, 16385u, 40000u}) {
    texts.push_back(longer.substr(0, n));
  }
  for (const std::string& text : texts) {
    std::u16string viaTable, viaConverter;
    {
      const PairTableFrom everyText(0);
      viaTable = GbkToUtf16(text);
    }
    {
      // 2^40 bytes is longer than any text here, so every text goes to the converter.
      const PairTableFrom noText(std::size_t{1} << 40);
      viaConverter = GbkToUtf16(text);
    }
    ASSERT_EQ(viaTable, viaConverter) << testing::PrintToString(text);
    // The default threshold must give the same units as both forced ways.
    ASSERT_EQ(GbkToUtf16(text), viaTable);
  }
}

TEST(CodePageTest, LiteralsAndNativeStrings) {
  EXPECT_EQ(FromUtf8("\xE6\x9B\xB4\xE6\x96\xB0\xE8\x87\xB3\xEF\xBC\x9A"),
            "\xB8\xFC\xD0\xC2\xD6\xC1\xA3\xBA");  // 更新至：
  EXPECT_EQ(FromUtf8(""), "");
  EXPECT_EQ(ToUtf8(kGbkFinished), kUtf8Finished);
  EXPECT_EQ(GbkToUtf16(kGbkFinished), u"\u5DF2\u5B8C\u7ED3");
  EXPECT_EQ(GbkToUtf16(""), u"");
  EXPECT_EQ(Utf16ToGbk(u"\u5DF2\u5B8C\u7ED3"), kGbkFinished);
  // "e" with a combining acute composes to one GBK character, and Hangul, which GBK lacks, becomes
  // "?".
  EXPECT_EQ(Utf16ToGbk(u"e\u0301\uAC00"), kGbkEAcute + "?");
  EXPECT_EQ(Utf16ToGbk(u""), "");
}

// Utf8ToAnsi copies ASCII runs itself and hands the rest to ICU in pieces;
// the pieces must join up exactly like one conversion of the whole text.
TEST(CodePageTest, LongMixedTextMatchesWholeConversion) {
  // The pieces include a lone combining mark, a truncated sequence, an invalid byte, a dangling
  // lead byte and a byte-order mark, so faults fall at random places relative to the conversion
  // pieces.
  const std::vector<std::string> pieces = {"a",
                                           "<div class=\"x\">",
                                           std::string(40, 'q'),
                                           kUtf8Tv,
                                           "e\xCC\x81",
                                           "\xCC\x81",
                                           "\xE7\x94",
                                           "\xFF",
                                           "\xF0\x9F\x98\x80",
                                           "\xEA\xB0\x80",
                                           "\xE2\x82\xAC",
                                           std::string(3, ' '),
                                           kUtf8Finished,
                                           std::string(5000, 'z'),
                                           "\xC3",
                                           "\xEF\xBB\xBF"};
  std::uint32_t seed = 12345;
  std::string utf8;
  // About 200 KiB of pieces, chosen by the fixed-seed sequence.
  while (utf8.size() < 200 * 1024) {
    seed = seed * 1103515245u + 12345u;
    utf8 += pieces[(seed >> 16) % pieces.size()];
  }
  // One stretch of Chinese far longer than a conversion piece, with marks.
  for (int i = 0; i < 12000; ++i) utf8 += i % 97 == 0 ? "o\xCC\x81" : kUtf8Tv;
  // The text ends with a base letter and its mark, so the last composition sits at the very end of
  // the input.
  utf8 += "e";
  utf8 += "\xCC\x81";

  // The reference converts the whole text to UTF-16 in one call and then to GBK, with no piece
  // boundaries.
  const std::string whole = Utf16ToGbk(UnitsOf(Utf8ToWide(Bytes(utf8))));
  EXPECT_EQ(Utf8ToAnsi(Bytes(utf8)).data, whole);
}

// Each character on its own between long ASCII runs, so that each takes the
// path its own kind calls for; all must match the conversion from UTF-16.
TEST(CodePageTest, EveryCharacterMatchesConversionFromUtf16) {
  // Sixty ASCII bytes after each character keep it apart from its neighbours.
  const std::string gap(60, 'a');
  std::string utf8;
  std::u16string utf16;
  // Encodes c by hand in both UTF-8 and UTF-16, so the expected side does not depend on the
  // converters under test.
  auto add = [&](char32_t c) {
    if (c < 0x80) {
      utf8 += static_cast<char>(c);
    } else if (c < 0x800) {
      utf8 += static_cast<char>(0xC0 | (c >> 6));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      utf8 += static_cast<char>(0xE0 | (c >> 12));
      utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      utf8 += static_cast<char>(0xF0 | (c >> 18));
      utf8 += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
    if (c < 0x10000) {
      utf16 += static_cast<char16_t>(c);
    } else {
      // The high surrogate is 0xD800 + ((c − 0x10000) >> 10), written here as 0xD7C0 + (c >> 10):
      // c = 0x1F600 gives 0xD7C0 + 0x7D = 0xD83D, and the low one is 0xDC00 | 0x200 = 0xDE00.
      utf16 += static_cast<char16_t>(0xD7C0 + (c >> 10));
      utf16 += static_cast<char16_t>(0xDC00 | (c & 0x3FF));
    }
    utf8 += gap;
    utf16.append(gap.begin(), gap.end());
  };
  for (char32_t c = 1; c < 0x10000; ++c) {
    // Surrogate code points are skipped because they have no valid UTF-8 form.
    if (c < 0xD800 || c > 0xDFFF) add(c);
  }
  // Steps of 0x3F1 sample the supplementary planes with about 1040 characters instead of over a
  // million.
  for (char32_t c = 0x10000; c <= 0x10FFFF; c += 0x3F1) add(c);
  EXPECT_EQ(Utf8ToAnsi(Bytes(utf8)).data, Utf16ToGbk(utf16));
}

TEST(CodePageTest, ConvertersWorkOnManyThreads) {
  std::vector<std::thread> threads;
  // Each thread writes only its own counter, so no lock is needed; the counters are read after
  // every thread is joined.
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t, &failures] {
      for (int i = 0; i < 200; ++i) {
        // Each thread runs 200 rounds of both directions and compares the results with the fixed
        // expected strings.
        if (AnsiToUtf8(kGbkFinished) != kUtf8Finished ||
            Utf8ToAnsi(Bytes(kUtf8Tv)).data != kGbkTv) {
          ++failures[t];
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures, std::vector<int>(4, 0));
}

}  // namespace
}  // namespace tvcheck
