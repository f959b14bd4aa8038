#include "web/header_scan.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

namespace tvcheck {
namespace {

struct AgentCase {
  std::string headers;
  std::string agent;
};

TEST(RequestAgentTest, FollowsTheUserAgentLine) {
  const AgentCase cases[] = {
      {"", std::string(kDefaultAgent)},
      {"Accept: text/html", std::string(kDefaultAgent)},
      // The name is found in any case; the value runs to the next line end.
      {"user-agent: X\r\n", "X"},
      {"A: 1\r\nUSER-AGENT:  Y z \r\nB: 2", "Y z"},
      // Last line: everything after the first colon of the whole text.
      {"User-Agent: X", "X"},
      {"Accept-Language: en\r\nUser-Agent: X", "en\r\nUser-Agent: X"},
      // An empty value falls back the same way.
      {"User-Agent:\r\nB: 2", "\r\nB: 2"},
  };
  for (const AgentCase& c : cases) {
    EXPECT_EQ(RequestAgent(c.headers), c.agent) << c.headers;
  }
}

struct DefaultLinesCase {
  std::string headers;
  std::string cookies;
  std::string sent;  // "U" stands for the url
};

TEST(AppendDefaultHeaderLinesTest, AddsWhatIsMissingInOrder) {
  const std::string defaults =
      "\r\nAccept: */*\r\nAccept-Language: zh-cn"
      "\r\nContent-Type: application/x-www-form-urlencoded";
  const DefaultLinesCase cases[] = {
      {"", "", "Referer: U" + defaults},
      {"", "a=1; b=2", "Referer: U" + defaults + "\r\nCookie: a=1; b=2"},
      // Names are tested in exact case.
      {"referer: x", "", "referer: x\r\nReferer: U" + defaults},
      {"Referer: r", "", "Referer: r" + defaults},
      // "Accept:" is not found inside "Accept-Language:".
      {"Accept-Language: en", "",
       "Accept-Language: en\r\nReferer: U\r\nAccept: */*"
       "\r\nContent-Type: application/x-www-form-urlencoded"},
      {"Accept: a\r\nContent-Type: t", "",
       "Accept: a\r\nContent-Type: t\r\nReferer: U"
       "\r\nAccept-Language: zh-cn"},
      // A cookie line is added even when one is there.
      {"Cookie: c=3", "c=4",
       "Cookie: c=3\r\nReferer: U" + defaults + "\r\nCookie: c=4"},
  };
  for (const DefaultLinesCase& c : cases) {
    Text headers = c.headers;
    AppendDefaultHeaderLines(headers, "U", c.cookies);
    EXPECT_EQ(headers, c.sent) << c.headers;
  }
}

struct ScanCase {
  std::string block;
  std::optional<std::string> location;
  std::string newCookies;
  bool moved;
};

TEST(ScanHeadersTest, ReadsLocationCookiesAndThe301) {
  const ScanCase cases[] = {
      {"HTTP/1.1 200 OK\r\nA: b\r\n\r\n", std::nullopt, "", false},
      {"HTTP/1.1 200 OK\r\nSet-Cookie: a=1; path=/\r\n\r\n", std::nullopt,
       "a=1", false},
      // A line without ";" gives an empty item; its separator stays.
      {"HTTP/1.1 200 OK\r\nSet-Cookie: b=2\r\n\r\n", std::nullopt, "", false},
      {"HTTP/1.1 200 OK\r\nSet-Cookie: a=1; path=/\r\nSet-Cookie: b=2\r\n\r\n",
       std::nullopt, "a=1; ", false},
      {"HTTP/1.1 200 OK\r\nSet-Cookie:  s = x ; Path=/\r\n"
       "Set-Cookie: t=2;\r\n\r\n",
       std::nullopt, "s = x; t=2", false},
      // "Set-Cookie" is matched in exact case.
      {"HTTP/1.1 200 OK\r\nset-cookie: a=1; path=/\r\n\r\n", std::nullopt, "",
       false},
      // Content-Location counts; the last such line wins.
      {"HTTP/1.1 302 Found\r\nLocation: /a\r\nContent-Location:  /b \r\n\r\n",
       "/b", "", false},
      {"HTTP/1.1 302 Found\r\nlocation: /a\r\n\r\n", std::nullopt, "", false},
      {"HTTP/1.1 301 Moved Permanently\r\nLocation: http://h\r\n\r\n",
       "http://h", "", true},
      {"http/1.1 301 moved permanently\r\n\r\n", std::nullopt, "", true},
      {"HTTP/1.1 302 Moved Temporarily\r\n\r\n", std::nullopt, "", false},
      {"HTTP/1.0 301 Moved Permanently\r\n\r\n", std::nullopt, "", false},
      {"HTTP/1.1 301 Permanently Moved\r\n\r\n", std::nullopt, "", false},
  };
  for (const ScanCase& c : cases) {
    HeaderScan scan = ScanHeaders(c.block);
    EXPECT_EQ(scan.location, c.location) << c.block;
    EXPECT_EQ(scan.newCookies, c.newCookies) << c.block;
    EXPECT_EQ(scan.movedPermanently, c.moved) << c.block;
  }
}

struct Utf8Case {
  std::string body;
  std::string headers;
  bool utf8;
};

TEST(BodyCountsAsUtf8Test, FirstMarkBy499OrHeaders) {
  auto at = [](int position, std::string mark) {
    return std::string(static_cast<std::size_t>(position - 1), 'x') + mark +
           "tail utf-8";
  };
  const std::string plain = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n";
  const Utf8Case cases[] = {
      {at(1, "utf-8"), plain, true},
      {at(499, "utf-8"), plain, true},
      {std::string(498, 'x') + "utf-8", plain, true},
      // Only the first occurrence counts, and it begins too late.
      {at(500, "utf-8"), plain, false},
      {at(500, "utf-8"), "Content-Type: text/html; charset=UTF-8\r\n", true},
      {"<meta charset=\"UTF-8\">", plain, false},
      {"", plain, false},
      {"", "X: Utf-8\r\n", true},
  };
  for (const Utf8Case& c : cases) {
    EXPECT_EQ(BodyCountsAsUtf8(c.body, c.headers), c.utf8)
        << c.body.size() << " " << c.headers;
  }
}

struct RetryAfterCase {
  std::string headers;
  std::optional<long> seconds;  // none: no wait
};

TEST(RetryAfterTest, DeltaSecondsOrAnHttpDateCountedFromNow) {
  // Sun, 06 Nov 1994 08:49:37 GMT.
  const auto now = std::chrono::system_clock::from_time_t(784111777);
  const std::string status = "HTTP/1.1 503 Service Unavailable\r\n";
  const RetryAfterCase cases[] = {
      {status + "Retry-After: 120\r\n\r\n", 120},
      {status + "retry-after:\t 0 \r\n", 0},
      {status + "X: 1\r\nRETRY-AFTER: 7\r\nRetry-After: 9\r\n", 7},
      // The three forms of an HTTP date, an hour ahead.
      {status + "Retry-After: Sun, 06 Nov 1994 09:49:37 GMT\r\n", 3600},
      {status + "Retry-After: Sunday, 06-Nov-94 09:49:37 GMT\r\n", 3600},
      {status + "Retry-After: Sun Nov  6 09:49:37 1994\r\n", 3600},
      // A date gone by asks for no wait at all.
      {status + "Retry-After: Sat, 05 Nov 1994 08:49:37 GMT\r\n", 0},
      {status + "\r\n", std::nullopt},
      {status + "X-Retry-After: 5\r\n", std::nullopt},
      {status + "Retry-After:\r\n", std::nullopt},
      {status + "Retry-After: soon\r\n", std::nullopt},
      {status + "Retry-After: -5\r\n", std::nullopt},
      {status + "Retry-After: 12abc\r\n", std::nullopt},
      {status + "Retry-After: 1.5\r\n", std::nullopt},
      {status + "Retry-After: 2026-12-13\r\n", std::nullopt},
      {status + "Retry-After: 99999999999999999999999\r\n", std::nullopt},
  };
  for (const RetryAfterCase& c : cases) {
    const std::optional<std::chrono::seconds> wait = RetryAfter(c.headers, now);
    ASSERT_EQ(wait.has_value(), c.seconds.has_value()) << c.headers;
    if (c.seconds) {
      EXPECT_EQ(wait->count(), *c.seconds) << c.headers;
    }
  }
}

}  // namespace
}  // namespace tvcheck
