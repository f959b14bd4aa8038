#include "text/url_encode.h"

#include <gtest/gtest.h>

#include <string>

namespace tvcheck {
namespace {

struct EncodeCase {
  const char* name;
  std::string text;
  bool keep;
  bool viaUtf8;
  std::string encoded;
};

class UrlEncodeTest : public testing::TestWithParam<EncodeCase> {};

TEST_P(UrlEncodeTest, Encodes) {
  const EncodeCase& c = GetParam();
  EXPECT_EQ(UrlEncode(c.text, c.keep, c.viaUtf8), c.encoded);
}

const std::string kFinished = "\xD2\xD1\xCD\xEA\xBD\xE1";  // 已完结

INSTANTIATE_TEST_SUITE_P(
    Cases, UrlEncodeTest,
    testing::Values(
        EncodeCase{"Empty", "", true, true, ""},
        EncodeCase{"EmptyGbk", "", false, false, ""},
        EncodeCase{"ChineseViaUtf8", kFinished, true, true,
                   "%E5%B7%B2%E5%AE%8C%E7%BB%93"},
        EncodeCase{"ChineseViaUtf8KeepOff", kFinished, false, true,
                   "%E5%B7%B2%E5%AE%8C%E7%BB%93"},
        EncodeCase{"ChineseGbk", kFinished, true, false, "%D2%D1%CD%EA%BD%E1"},
        EncodeCase{"KeptUnchanged", "Ab-9.z", true, true, "Ab-9.z"},
        EncodeCase{"Space", "a b", true, true, "a%20b"},
        EncodeCase{"UnderscoreAndTilde", "a_b~c", true, true, "a%5Fb%7Ec"},
        EncodeCase{"Slash", "1/2", true, true, "1%2F2"},
        EncodeCase{"KeepOffEscapesAll", "A1", false, false, "%41%31"},
        EncodeCase{"LeadingZeroDigit", "\n", true, true, "%0A"},
        EncodeCase{"RangeEdges", ",-./09:@AZ[`az{", true, false,
                   "%2C-.%2F09%3A%40AZ%5B%60az%7B"},
        EncodeCase{"HighByte", "\xFF", true, false, "%FF"}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(UrlEncodeTest, DefaultsEscapeEveryGbkByte) {
  EXPECT_EQ(UrlEncode("a."), "%61%2E");
}

// A path segment keeps RFC 3986's unreserved characters and escapes the
// rest, the separators and the escape character among them.
TEST(UrlEncodeBytesTest, KeepsUnreservedCharacters) {
  EXPECT_EQ(UrlEncodeBytes("heldout_fan-1.x~"), "heldout_fan-1.x~");
  EXPECT_EQ(UrlEncodeBytes("a/b%c?d#e f"), "a%2Fb%25c%3Fd%23e%20f");
  EXPECT_EQ(UrlEncodeBytes("芙"), "%E8%8A%99");
}

}  // namespace
}  // namespace tvcheck
