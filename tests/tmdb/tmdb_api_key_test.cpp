// The two kinds of TMDB key, and addresses shown without one.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tmdb/api_key.h"

namespace tvcheck::tmdb {
namespace {

using Kind = ApiKey::Kind;

TEST(ApiKeyTest, KindsByForm) {
  const std::string token =
      "eyJhbGciOiJIUzI1NiJ9.eyJhdWQiOiIxMjMifQ.c2lnbmF0dXJl";
  const struct {
    std::string text;
    std::optional<ApiKey> key;
  } cases[] = {
      {"0123456789abcdef0123456789ABCDEF",
       ApiKey{Kind::kV3Key, "0123456789abcdef0123456789ABCDEF"}},
      {"  0123456789abcdef0123456789abcdef\r\n",
       ApiKey{Kind::kV3Key, "0123456789abcdef0123456789abcdef"}},
      {token, ApiKey{Kind::kReadAccessToken, token}},
      {token + "\n", ApiKey{Kind::kReadAccessToken, token}},
      // 31 or 33 hexadecimal characters, or one that is not: a token.
      {"0123456789abcdef0123456789abcde",
       ApiKey{Kind::kReadAccessToken, "0123456789abcdef0123456789abcde"}},
      {"0123456789abcdef0123456789abcdef0",
       ApiKey{Kind::kReadAccessToken, "0123456789abcdef0123456789abcdef0"}},
      {"0123456789abcdef0123456789abcdeg",
       ApiKey{Kind::kReadAccessToken, "0123456789abcdef0123456789abcdeg"}},
      // Nothing, or what a header line cannot carry.
      {"", std::nullopt},
      {" \t\n", std::nullopt},
      {"abc def", std::nullopt},
      {"abc\r\nX-Injected: 1", std::nullopt},
      {"abc\x7f", std::nullopt},
      {"密钥", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadApiKey(c.text), c.key) << c.text;
  }
}

TEST(ApiKeyTest, AddressesAreMasked) {
  const struct {
    std::string url, masked;
  } cases[] = {
      {"https://api.themoviedb.org/3/tv/1?api_key=0123abcd",
       "https://api.themoviedb.org/3/tv/1?api_key=***"},
      {"http://h/3/search/tv?query=a&api_key=k&page=1",
       "http://h/3/search/tv?query=a&api_key=***&page=1"},
      {"http://h/p?api_key=a&api_key=b#api_key=c",
       "http://h/p?api_key=***&api_key=***#api_key=c"},
      {"http://h/p?my_api_key=a&x=api_key=b",
       "http://h/p?my_api_key=a&x=api_key=b"},
      {"http://h/p?api_key=", "http://h/p?api_key=***"},
      {"http://h/p?a=1&", "http://h/p?a=1&"},
      {"http://h/api_key=k", "http://h/api_key=k"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MaskApiKey(c.url), c.masked) << c.url;
  }
}

}  // namespace
}  // namespace tvcheck::tmdb
