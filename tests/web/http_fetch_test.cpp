/*
 * Exercises HttpFetch, FetchPage and FetchBytes against local loopback servers that either script
 * raw HTTP replies, stream slow or endless bodies, or serve HTTPS, and checks both the results and
 * the exact request bytes those servers record. Every test starts from the fixture's fixed connect
 * and stall settings and an emptied process-wide cookie store, and both are reset afterwards,
 * because every fetch in the process shares them. Table-driven tests loop over case structs and
 * build a fresh server per case, so request counts and recorded requests belong to that case
 * alone. Proxy environment variables are set and cleared inside the tests that use them.
 */
#include "web/http_fetch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/scripted_server.h"
#include "tests/support/streaming_server.h"
#include "tests/support/tls_server.h"
#include "text/code_page.h"
#include "web/fetch_bytes.h"
#include "web/header_scan.h"
#include "web/http_fetch_internal.h"

// Options are written as designated initializers that name only what a
// test sets; the rest keep their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace tvcheck {
namespace {

using testing::HttpResponse;
using testing::RequestBody;
using testing::RequestHead;
using testing::RequestHeader;
using testing::RequestHeaderLines;
using testing::RequestLine;
using testing::ScriptedServer;
using testing::ScriptedServerOptions;
using testing::StreamingServer;
using testing::StreamingServerOptions;

// Header lines HttpFetch adds after the Referer line when the caller gives none. Each starts with
// CRLF so the constant can be appended straight after a Referer value, and the tests expect them
// in exactly this order.
const std::string kDefaultLines =
    "\r\nAccept: */*\r\nAccept-Language: zh-cn"
    "\r\nContent-Type: application/x-www-form-urlencoded";

// An address on which nothing listens.
std::string ClosedUrl() {
  // The port is asked for as free and no server is bound to it, so connecting should be refused;
  // the FetchPage and FetchBytes tests use this for their connect-failure path.
  return "http://127.0.0.1:" + std::to_string(testing::FreeLoopbackPort()) +
         "/";
}

// Expected Host header for a URL taken from a ScriptedServer: the numeric loopback address with
// that server's port.
std::string HostLine(const ScriptedServer& server) {
  return "Host: 127.0.0.1:" + std::to_string(server.Port());
}

// Counts header lines with the given name, ignoring case. Comparing the name plus its colon stops
// a longer name from matching; for example, with "Cookie" the first seven characters of each line
// are compared to "cookie:".
int CountLines(const std::string& request, const std::string& name) {
  int count = 0;
  for (const std::string& line : RequestHeaderLines(request)) {
    if (ToLower(line.substr(0, name.size() + 1)) == ToLower(name + ":")) {
      ++count;
    }
  }
  return count;
}

// Every test gets a 5 s connect time-out and a 5 s stall limit, so a misbehaving server fails the
// test within seconds instead of hanging it. The shared cookie store is emptied both before and
// after each test, so a cookie set in one test never reaches another.
class HttpFetchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Assigning a whole settings object leaves every field not named here at its default, which
    // also undoes values such as caFile left by an earlier test.
    internal::FetchSettings() = {.connectTimeoutMs = 5000, .stallSeconds = 5};
    internal::ClearSharedCookieStore();
  }
  void TearDown() override {
    // Restores default settings, undoing per-test changes such as a shorter stallSeconds or a CA
    // file.
    internal::FetchSettings() = {};
    internal::ClearSharedCookieStore();
  }
};

TEST_F(HttpFetchTest, DefaultGetSendsTheDefaultLinesAndNothingElse) {
  // The scripted server answers "page" to this single request and records the bytes it received.
  ScriptedServer server({HttpResponse("page")});
  const Text url = server.Url("/s?wd=%E7%94%B5&x=1");
  EXPECT_EQ(HttpFetch(url), "page");
  ASSERT_EQ(server.RequestCount(), 1);
  // The request head must match byte for byte, so any added, dropped or reordered header line
  // fails. The path and query go out exactly as given, percent escapes included, and the Referer
  // is the requested URL itself.
  EXPECT_EQ(RequestHead(server.Requests()[0]),
            "GET /s?wd=%E7%94%B5&x=1 HTTP/1.1\r\n" + HostLine(server) +
                "\r\nUser-Agent: " + std::string(kDefaultAgent) +
                "\r\nReferer: " + url + kDefaultLines);
}

TEST_F(HttpFetchTest, WritesBackTheHeaderTextAsSentAndTheRawHeaderBlock) {
  ScriptedServer server({HttpResponse("ok", {"X-Test: 1"})});
  const Text url = server.Url("/a");
  Text headers = "X-Mine: m";
  Text rawHeaders = "old";
  // headers is both input and output: the caller's lines are sent, and the variable is then
  // rewritten with everything sent after them. rawHeaders is overwritten rather than appended to,
  // as its old value "old" shows.
  HttpFetch(url, {.headers = &headers, .rawHeaders = &rawHeaders});
  EXPECT_EQ(headers, "X-Mine: m\r\nReferer: " + url + kDefaultLines);
  // The raw block is the response head as received, down to the blank line that ends it.
  EXPECT_EQ(rawHeaders,
            "HTTP/1.1 200 OK\r\nX-Test: 1\r\nContent-Length: 2\r\n"
            "Connection: close\r\n\r\n");
  const std::string sent = server.Requests()[0];
  EXPECT_EQ(RequestHeader(sent, "X-Mine"), "m");
  // Seven lines: Host, User-Agent, X-Mine, Referer and the three default lines.
  EXPECT_EQ(RequestHeaderLines(sent).size(), 7u);
}

TEST_F(HttpFetchTest, RawHeaderBlockIsWholeAndInCrLfLines) {
  const std::string longValue(6000, 'v');
  // The server ends its lines with bare LF and sends a 6000-byte header value. rawHeaders must
  // hold that line uncut and end every line with CRLF.
  ScriptedServer server(
      {"HTTP/1.1 200 OK\nX-Long: " + longValue + "\nContent-Length: 1\n\nb"});
  Text rawHeaders;
  EXPECT_EQ(HttpFetch(server.Url(), {.rawHeaders = &rawHeaders}), "b");
  EXPECT_EQ(rawHeaders, "HTTP/1.1 200 OK\r\nX-Long: " + longValue +
                            "\r\nContent-Length: 1\r\n\r\n");
}

struct AgentCase {
  std::string headers;
  // Values are trimmed, and a duplicated User-Agent line would appear here as two entries.
  std::vector<std::string> sentAgents;  // every User-Agent line sent
};

TEST_F(HttpFetchTest, SendsOneAgentFollowingTheHeaderText) {
  const AgentCase cases[] = {
      {"", {std::string(kDefaultAgent)}},
      // The caller's own line is sent as it is, once.
      {"user-agent: X\r\n", {"X"}},
      {"Accept-Language: en\r\nUser-Agent: X", {"X"}},
      // No such line, only the name inside a value: the agent is the value
      // after it.
      {"X-Note: User-Agent: Y\r\nX-B: 2", {"Y"}},
  };
  // One server per case, so Requests()[0] is that case's only request.
  for (const AgentCase& c : cases) {
    ScriptedServer server({HttpResponse("")});
    Text headers = c.headers;
    HttpFetch(server.Url(), {.headers = &headers});
    ASSERT_EQ(server.RequestCount(), 1) << c.headers;
    std::vector<std::string> agents;
    for (const std::string& line : RequestHeaderLines(server.Requests()[0])) {
      // 11 is the length of "user-agent:". The comparison ignores case because the caller's own
      // line may be written in lower case.
      if (ToLower(line.substr(0, 11)) == "user-agent:") {
        agents.push_back(TrimBoth(line.substr(11)));
      }
    }
    EXPECT_EQ(agents, c.sentAgents) << c.headers;
  }
}

struct BodyCase {
  // The numeric method handed to HttpFetch.
  int method;
  std::string postText;
  std::string postBytes;
  std::string requestLine;
  std::string sentBody;
  // What the Bytes argument must hold after the call.
  std::string postBytesAfter;
};

TEST_F(HttpFetchTest, MethodChoosesTheVerbAndTheBody) {
  // Traced cases: 0 is a GET that ignores postText; 1 is a POST whose body is postBytes when
  // non-empty (an embedded NUL kept) and otherwise postText; 2 sends postText as the body of a
  // GET; -1 is a GET with no body. Whatever body is sent is also left in postBytes.
  const BodyCase cases[] = {
      {0, "ignored", "", "GET / HTTP/1.1", "", ""},
      {1, "a=1&b=2", "", "POST / HTTP/1.1", "a=1&b=2", "a=1&b=2"},
      {1, "ignored", std::string("x\0y", 3), "POST / HTTP/1.1",
       std::string("x\0y", 3), std::string("x\0y", 3)},
      {2, "q=1", "", "GET / HTTP/1.1", "q=1", "q=1"},
      {-1, "", "", "GET / HTTP/1.1", "", ""},
      // Large enough for libcurl to ask for "100-continue" unless told not.
      {1, std::string(std::size_t{2} << 20, 'z'), "", "POST / HTTP/1.1",
       std::string(std::size_t{2} << 20, 'z'),
       std::string(std::size_t{2} << 20, 'z')},
  };
  for (const BodyCase& c : cases) {
    ScriptedServer server({HttpResponse("done")});
    // postBytes starts from the case's bytes; afterwards it must equal postBytesAfter, for example
    // "a=1&b=2" when only postText was given.
    Bytes postBytes(c.postBytes);
    EXPECT_EQ(HttpFetch(server.Url(), {.method = c.method,
                                       .postText = c.postText,
                                       .postBytes = &postBytes}),
              "done");
    ASSERT_EQ(server.RequestCount(), 1);
    const std::string sent = server.Requests()[0];
    EXPECT_EQ(RequestLine(sent), c.requestLine) << c.method;
    EXPECT_EQ(RequestBody(sent), c.sentBody) << c.method;
    EXPECT_EQ(postBytes.data, c.postBytesAfter) << c.method;
    // Checked for every non-zero method, including -1, whose empty body must be announced as 0.
    if (c.method != 0) {
      EXPECT_EQ(RequestHeader(sent, "Content-Length"),
                std::to_string(c.sentBody.size()));
    }
    // Exactly one Content-Type even with a body: the default line, and never a second one added
    // for the body.
    EXPECT_EQ(CountLines(sent, "Content-Type"), 1) << c.method;
    // No Expect line, so the 2 MiB body goes out without waiting for a 100 Continue reply.
    EXPECT_EQ(CountLines(sent, "Expect"), 0) << c.method;
  }
}

TEST_F(HttpFetchTest, CookieStoreIsSharedUnlessCookiesAreGiven) {
  // The four scripted responses answer, in order, the requests to server for /set, /given, /given
  // and /last; the third response sets g=2.
  ScriptedServer server(
      {HttpResponse("", {"Set-Cookie: s=1; path=/"}), HttpResponse(""),
       HttpResponse("", {"Set-Cookie: g=2; path=/"}), HttpResponse("")},
      {});
  // The s=1 cookie from this response goes into the process-wide store.
  HttpFetch(server.Url("/set"));
  // A later request of the process sends what the store kept.
  ScriptedServer other({HttpResponse("")});
  // Another server on the same host but a different port still receives s=1, since cookies are not
  // separated by port.
  HttpFetch(other.Url("/again"));
  EXPECT_EQ(RequestHeader(other.Requests()[0], "Cookie"), "s=1");

  // Given cookies: stored ones are not sent, received ones not stored.
  Text cookies;
  HttpFetch(server.Url("/given"), {.cookies = &cookies});
  HttpFetch(server.Url("/given"), {.cookies = &cookies});
  HttpFetch(server.Url("/last"));
  const std::vector<std::string> sent = server.Requests();
  ASSERT_EQ(sent.size(), 4u);
  // sent[1] is the first /given request: an empty given cookie string sends no Cookie line at all,
  // and the stored s=1 is held back.
  EXPECT_EQ(CountLines(sent[1], "Cookie"), 0);
  // sent[2] is the second /given request; its response sets g=2, but because cookies were given
  // that value is not stored.
  EXPECT_EQ(RequestHeader(sent[2], "Cookie"), "");
  // /last uses the store again and sends only s=1, which shows that g=2 never went into it.
  EXPECT_EQ(RequestHeader(sent[3], "Cookie"), "s=1");
}

TEST_F(HttpFetchTest, GivenCookiesAreSentThenMergedWithTheResponse) {
  // Traced merge: b=2 is added, a=deleted removes a, the spaces around c's name and value are
  // trimmed, and d=4 is kept untouched. Received pairs come first, then the untouched given ones,
  // joined by "; ".
  ScriptedServer server({HttpResponse(
      "", {"Set-Cookie: b=2; path=/", "Set-Cookie: a=deleted; path=/",
           "Set-Cookie: c = 3 ; HttpOnly"})});
  Text cookies = "a=1; d=4";
  Text newCookies = "old";
  HttpFetch(server.Url(), {.cookies = &cookies, .newCookies = &newCookies});
  // The given cookies are sent exactly as given, not the merged result.
  EXPECT_EQ(RequestHeader(server.Requests()[0], "Cookie"), "a=1; d=4");
  // Each received pair, without attributes and joined by ';' with no space, the deletion of a
  // included; the old value "old" is replaced.
  EXPECT_EQ(newCookies, "b=2;a=deleted;c=3");
  EXPECT_EQ(cookies, "b=2; c=3; d=4");
}

TEST_F(HttpFetchTest, NewCookiesWithoutGivenCookies) {
  ScriptedServer server({HttpResponse(
      "", {"Set-Cookie: a=1; path=/", "Set-Cookie: b=2", "Set-Cookie: c=3;"})});
  Text newCookies;
  HttpFetch(server.Url(), {.newCookies = &newCookies});
  // The expected text fixes the exact output, separators and the empty entry included.
  EXPECT_EQ(newCookies, "a=1; ; c=3");
}

struct LocationCase {
  std::vector<std::string> headerLines;
  std::string locationBefore;
  // Used so the expected value can refer to the raw block, which is only known after the fetch.
  std::string locationAfter;  // "RAW" stands for the raw header block
};

TEST_F(HttpFetchTest, LocationTakesTheLastLocationLineOrTheHeaderBlock) {
  // location takes the value of the last Location or Content-Location line. With neither, an empty
  // location receives the whole raw header block, while a non-empty one keeps its value.
  const LocationCase cases[] = {
      {{"Location: /first", "Content-Location: /second"}, "", "/second"},
      {{"Content-Location: /c"}, "keep", "/c"},
      {{}, "", "RAW"},
      {{}, "keep", "keep"},
  };
  for (const LocationCase& c : cases) {
    ScriptedServer server({HttpResponse("", c.headerLines)});
    Text location = c.locationBefore;
    Text rawHeaders;
    HttpFetch(server.Url(), {.location = &location, .rawHeaders = &rawHeaders});
    // rawHeaders must be filled, so the RAW case compares against real text rather than two empty
    // strings.
    ASSERT_FALSE(rawHeaders.empty());
    EXPECT_EQ(location, c.locationAfter == "RAW" ? rawHeaders : c.locationAfter)
        << c.locationBefore;
  }
}

TEST_F(HttpFetchTest, RedirectsAreFollowedUnlessNoRedirect) {
  // Always() is used so target keeps answering however many requests reach it.
  ScriptedServer target({HttpResponse("moved here", {"X-Final: 1"})},
                        ScriptedServer::Always());
  const std::string redirect =
      HttpResponse("redirect body", {"Location: " + target.Url("/to")},
                   "HTTP/1.1 302 Found");
  {
    ScriptedServer server({redirect});
    Text rawHeaders;
    // The redirect is followed to target, and the page is target's body.
    EXPECT_EQ(HttpFetch(server.Url("/from"), {.rawHeaders = &rawHeaders}),
              "moved here");
    EXPECT_EQ(RequestLine(target.Requests().back()), "GET /to HTTP/1.1");
    // rawHeaders holds only the final response's head; nothing from the 302 is left in it.
    EXPECT_NE(rawHeaders.find("X-Final: 1"), std::string::npos);
    EXPECT_EQ(rawHeaders.find("302"), std::string::npos);
  }
  {
    ScriptedServer server({redirect});
    const int before = target.RequestCount();
    Text location;
    // With noRedirect, the 302's own body is the page and location receives its Location value.
    EXPECT_EQ(HttpFetch(server.Url("/from"),
                        {.location = &location, .noRedirect = 1}),
              "redirect body");
    EXPECT_EQ(location, target.Url("/to"));
    // target receives no further request.
    EXPECT_EQ(target.RequestCount(), before);
  }
}

TEST_F(HttpFetchTest, EndlessRedirectsEndInAnEmptyPage) {
  // Each 302 points back to /loop, so the chain never ends on its own.
  ScriptedServer loop(
      {HttpResponse("again", {"Location: /loop"}, "HTTP/1.1 302 Found")},
      ScriptedServer::Always());
  Text headers = "X: 1";
  // The fetch ends with an empty page, and headers is not rewritten, as with any fetch that fails.
  EXPECT_EQ(HttpFetch(loop.Url("/loop"), {.headers = &headers}), "");
  // The first request plus kMaxRedirects followed hops.
  EXPECT_EQ(loop.RequestCount(), 1 + internal::kMaxRedirects);
  EXPECT_EQ(headers, "X: 1");
}

TEST_F(HttpFetchTest, MovedPermanentlyIsFetchedAgainWithTheOldPath) {
  ScriptedServer target({HttpResponse("final", {"X-Final: 1"})});
  // A 301 is followed once by HttpFetch itself even with noRedirect set: the new request goes to
  // the Location value with the old path and query appended.
  ScriptedServer server({HttpResponse(
      "", {"Location: " + target.Url("/base"), "Set-Cookie: m=1; path=/"},
      "HTTP/1.1 301 Moved Permanently")});
  const Text url = server.Url("/p?q=1");
  Text headers, location, rawHeaders, newCookies;
  EXPECT_EQ(HttpFetch(url, {.newCookies = &newCookies,
                            .headers = &headers,
                            .location = &location,
                            .noRedirect = 1,
                            .rawHeaders = &rawHeaders}),
            "final");
  ASSERT_EQ(target.RequestCount(), 1);
  const std::string sent = target.Requests()[0];
  // /base from Location, then /p?q=1 from the original URL.
  EXPECT_EQ(RequestLine(sent), "GET /base/p?q=1 HTTP/1.1");
  // The follow-up keeps the first request's lines (Referer included) and
  // leaves the cookie store alone, so the 301's cookie is not sent.
  EXPECT_EQ(RequestHeader(sent, "Referer"), url);
  EXPECT_EQ(CountLines(sent, "Cookie"), 0);
  // headers reflects the first request's lines; the follow-up sent them again unchanged.
  EXPECT_EQ(headers, "Referer: " + url + kDefaultLines);
  // Outputs are those of the follow-up's response.
  EXPECT_NE(rawHeaders.find("X-Final: 1"), std::string::npos);
  // The follow-up's response has no Location line, so location takes its raw header block, as in
  // the location cases.
  EXPECT_EQ(location, rawHeaders);
  // Empty because the follow-up set no cookie; the 301's m=1 is not reported.
  EXPECT_EQ(newCookies, "");
}

TEST_F(HttpFetchTest, OnlyAnHttp11Status301IsFetchedAgain) {
  // Neither a 302 nor a 301 from HTTP/1.0 triggers the follow-up, so with noRedirect the first
  // body is returned and target is never contacted.
  const std::string statuses[] = {"HTTP/1.1 302 Moved Temporarily",
                                  "HTTP/1.0 301 Moved Permanently"};
  for (const std::string& status : statuses) {
    ScriptedServer target({HttpResponse("final")});
    ScriptedServer server(
        {HttpResponse("first", {"Location: " + target.Url()}, status)});
    EXPECT_EQ(HttpFetch(server.Url("/p"), {.noRedirect = 1}), "first")
        << status;
    EXPECT_EQ(target.RequestCount(), 0) << status;
  }
}

TEST_F(HttpFetchTest, MovedPermanentlyWithoutLocationGivesAnEmptyPage) {
  // The follow-up address is the header block and the old path: no address.
  ScriptedServer server({HttpResponse("body", {}, "HTTP/1.1 301 Moved")},
                        ScriptedServer::Always());
  Text location = "kept";
  // Fails with an empty page after a single request, and location ends up empty instead of keeping
  // "kept".
  EXPECT_EQ(HttpFetch(server.Url("/p"), {.location = &location}), "");
  EXPECT_EQ(server.RequestCount(), 1);
  EXPECT_EQ(location, "");
}

TEST_F(HttpFetchTest, EndlessMovedPermanentlyEndsInAnEmptyPage) {
  // The 301 must point at the server itself, whose URL exists only once it is constructed, so the
  // response is installed afterwards with SetResponses.
  ScriptedServer server({}, ScriptedServer::Always());
  server.SetResponses({HttpResponse("", {"Location: " + server.Url()},
                                    "HTTP/1.1 301 Moved Permanently")});
  EXPECT_EQ(HttpFetch(server.Url("/p"), {.noRedirect = 1}), "");
  // The first request plus kMaxMovedFollowUps follow-ups, then an empty page.
  EXPECT_EQ(server.RequestCount(), 1 + internal::kMaxMovedFollowUps);
}

struct Utf8Case {
  int markAt;  // 1-based byte position of the body's "utf-8", 0: none
  std::string mark;
  std::vector<std::string> headerLines;
  bool converted;
};

// Traced: with markAt 499 the lower-case mark starts at byte 499 and the body is converted; at 500
// it is not, unless the Content-Type charset says UTF-8, which works in any case. An upper-case
// mark in the body alone does not convert, and a header charset with no mark does.
TEST_F(HttpFetchTest, ConvertsABodyThatDeclaresUtf8) {
  const std::string utf8 = "\xE6\x9B\xB4\xE6\x96\xB0";  // 更新 in UTF-8
  const std::string gbk = "\xB8\xFC\xD0\xC2";           // 更新 in GBK
  const Utf8Case cases[] = {
      {499, "utf-8", {}, true},
      {500, "utf-8", {}, false},
      {500, "utf-8", {"Content-Type: text/html; charset=UTF-8"}, true},
      {1, "UTF-8", {}, false},
      {0, "", {"Content-Type: text/html; charset=utf-8"}, true},
  };
  for (const Utf8Case& c : cases) {
    // markAt - 1 filler bytes put the mark's first byte at position markAt; with 0 there is no
    // prefix and only the header can ask for conversion.
    std::string body =
        c.markAt > 0
            ? std::string(static_cast<std::size_t>(c.markAt - 1), 'x') + c.mark
            : "";
    ScriptedServer server({HttpResponse(body + utf8, c.headerLines)});
    EXPECT_EQ(HttpFetch(server.Url()), body + (c.converted ? gbk : utf8))
        << c.markAt << " " << c.mark;
  }
}

TEST_F(HttpFetchTest, TextEndsAtAZeroByte) {
  // Five bytes arrive, but the returned text stops before the NUL.
  ScriptedServer server({HttpResponse(std::string("ab\0cd", 5))});
  EXPECT_EQ(HttpFetch(server.Url()), "ab");
}

TEST_F(HttpFetchTest, ABodyCutShortGivesWhatWasRead) {
  // Content-Length promises 100 bytes, but the server sends 9 and closes. Those nine bytes are the
  // page, and the raw head is still returned.
  ScriptedServer server(
      {"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n"
       "only this"});
  Text rawHeaders;
  EXPECT_EQ(HttpFetch(server.Url(), {.rawHeaders = &rawHeaders}), "only this");
  EXPECT_EQ(rawHeaders, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n");
}

TEST_F(HttpFetchTest, AStalledBodyEndsAfterTheStallTimeout) {
  // The server holds the connection for 20 s. With a 1 s stall limit, the fetch must return the
  // partial body well before then; the 10 s bound leaves room for a loaded machine.
  internal::FetchSettings().stallSeconds = 1;
  ScriptedServer server(
      {"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nstalled"},
      {.holdOpen = std::chrono::seconds(20)});
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(HttpFetch(server.Url()), "stalled");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

// Three ways of getting no response: a refused connect, a request read but never answered, and a
// connection closed without an answer. Each gives an empty page and leaves every output as it was,
// including postBytes, which a POST would otherwise fill.
TEST_F(HttpFetchTest, NoResponseLeavesEveryOutputAlone) {
  int closedPort;
  {
    // Building a server and letting it go out of scope yields a port that is no longer listening.
    ScriptedServer gone({});
    closedPort = gone.Port();
  }
  ScriptedServer silent({}, {.holdOpen = std::chrono::seconds(20)});
  ScriptedServer unanswered({});
  // A 1 s stall limit makes the silent server's case end quickly.
  internal::FetchSettings().stallSeconds = 1;
  const Text urls[] = {
      "http://127.0.0.1:" + std::to_string(closedPort) + "/x",
      // Accepted, read, never answered.
      silent.Url("/x"),
      // Closed unanswered.
      unanswered.Url("/x"),
  };
  for (const Text& url : urls) {
    Text cookies = "c=1", newCookies = "n", headers = "H: 1", location = "l",
         rawHeaders = "r";
    Bytes postBytes;
    EXPECT_EQ(HttpFetch(url, {.method = 1,
                              .postText = "p",
                              .cookies = &cookies,
                              .newCookies = &newCookies,
                              .headers = &headers,
                              .location = &location,
                              .postBytes = &postBytes,
                              .rawHeaders = &rawHeaders}),
              "")
        << url;
    EXPECT_EQ(cookies, "c=1");
    EXPECT_EQ(newCookies, "n");
    EXPECT_EQ(headers, "H: 1");
    EXPECT_EQ(location, "l");
    EXPECT_EQ(postBytes.data, "");
    EXPECT_EQ(rawHeaders, "r");
  }
}

TEST_F(HttpFetchTest, AGivenProxyCarriesPlainHttpRequests) {
  // Both servers answer every request they get, so a request sent to the wrong one would still
  // succeed and would show up only in the counts.
  ScriptedServer target({HttpResponse("direct")}, ScriptedServer::Always());
  ScriptedServer proxyServer({HttpResponse("via proxy")},
                             ScriptedServer::Always());
  const Text proxy = "127.0.0.1:" + std::to_string(proxyServer.Port());
  const Text url = target.Url("/p?q=1");
  EXPECT_EQ(HttpFetch(url, {.proxy = &proxy}), "via proxy");
  ASSERT_EQ(proxyServer.RequestCount(), 1);
  // The proxy is sent the full URL in the request line, while the Host line still names the
  // target.
  EXPECT_EQ(RequestHead(proxyServer.Requests()[0]),
            "GET " + url + " HTTP/1.1\r\n" + HostLine(target) +
                "\r\nUser-Agent: " + std::string(kDefaultAgent) +
                "\r\nReferer: " + url + kDefaultLines);
  EXPECT_EQ(target.RequestCount(), 0);

  // An empty proxy goes direct whatever the environment says.
  const Text empty;
  // http_proxy points at the same proxy, to show that an empty proxy argument overrides the
  // environment; it is cleared right after so later tests do not pick it up.
  setenv("http_proxy", ("http://" + proxy).c_str(), 1);
  EXPECT_EQ(HttpFetch(url, {.proxy = &empty}), "direct");
  unsetenv("http_proxy");
  // Still one request, so the second fetch went direct.
  EXPECT_EQ(proxyServer.RequestCount(), 1);
}

// Without a proxy of the caller's, the environment decides as it does for
// the curl command: lower-case http_proxy only, the others in either case,
// and no_proxy exempting hosts.
TEST_F(HttpFetchTest, WithoutAGivenProxyTheEnvironmentDecides) {
  ScriptedServer target({HttpResponse("direct")}, ScriptedServer::Always());
  ScriptedServer proxyServer({HttpResponse("via proxy")},
                             ScriptedServer::Always());
  // The proxy server's address with an empty path, used as a proxy variable's value.
  const std::string proxyUrl = proxyServer.Url("");
  const Text url = target.Url("/p?q=1");
  const char* const names[] = {"http_proxy",  "HTTP_PROXY", "https_proxy",
                               "HTTPS_PROXY", "all_proxy",  "ALL_PROXY",
                               "no_proxy",    "NO_PROXY"};
  const struct {
    std::vector<std::pair<const char*, std::string>> env;
    const char* expected;
  } cases[] = {
      {{}, "direct"},
      {{{"http_proxy", proxyUrl}}, "via proxy"},
      {{{"HTTP_PROXY", proxyUrl}}, "direct"},
      {{{"https_proxy", proxyUrl}}, "direct"},
      {{{"all_proxy", proxyUrl}}, "via proxy"},
      {{{"ALL_PROXY", proxyUrl}}, "via proxy"},
      {{{"http_proxy", proxyUrl}, {"no_proxy", "127.0.0.1"}}, "direct"},
      {{{"http_proxy", proxyUrl}, {"NO_PROXY", "*"}}, "direct"},
      {{{"all_proxy", proxyUrl}, {"no_proxy", "example.com"}}, "via proxy"},
  };
  for (const auto& c : cases) {
    // Every proxy variable is cleared before each case so only that case's settings apply; said
    // records them for failure messages.
    for (const char* name : names) unsetenv(name);
    std::string said;
    for (const auto& [name, value] : c.env) {
      setenv(name, value.c_str(), 1);
      said += std::string(name) + "=" + value + " ";
    }
    const int before = proxyServer.RequestCount();
    EXPECT_EQ(HttpFetch(url), c.expected) << said;
    if (std::string_view(c.expected) == "via proxy") {
      ASSERT_EQ(proxyServer.RequestCount(), before + 1) << said;
      // A proxy is asked for the whole address.
      EXPECT_TRUE(RequestHead(proxyServer.Requests().back())
                      .starts_with("GET " + url + " HTTP/1.1\r\n"))
          << said << RequestHead(proxyServer.Requests().back());
    }
  }
  // Leaves the environment without proxy variables for later tests.
  for (const char* name : names) unsetenv(name);
}

TEST_F(HttpFetchTest, FinalUrlIsTheLastResponsesAddress) {
  ScriptedServer server({});
  const std::string next = server.Url("/next?a=1");
  // The 302 must name the same server, whose URL is known only after construction.
  server.SetResponses(
      {HttpResponse("", {"Location: " + next}, "HTTP/1.1 302 Found"),
       HttpResponse("there")});
  // finalUrl is the URL of the response that produced the page, here the Location target after one
  // 302.
  const FetchResult fetched = FetchPage(server.Url("/first"));
  EXPECT_EQ(fetched.page, "there");
  EXPECT_EQ(fetched.finalUrl, next);
  // A refused connection leaves finalUrl empty.
  EXPECT_EQ(FetchPage(ClosedUrl()).finalUrl, "");
}

// Bytes out and bytes back, untouched: a UTF-8 JSON body is not turned into
// GBK, the agent is the caller's, and no default lines or cookies are sent.
TEST_F(HttpFetchTest, FetchBytesSendsAndReturnsBytesAsTheyAre) {
  // Non-ASCII UTF-8, a four-byte sequence included, which must come back byte for byte.
  const std::string json = "{\"name\":\"사랑의 불시착 \xF0\x9F\x8E\xAC\"}";
  ScriptedServer server(
      {HttpResponse(json, {"Content-Type: application/json; charset=utf-8",
                           "Set-Cookie: a=1"}),
       HttpResponse(json, {}, "HTTP/1.1 429 Too Many Requests")});
  const ByteResponse posted =
      FetchBytes({.url = server.Url("/v0/x?limit=10"),
                  .method = "POST",
                  .body = json,
                  .headerLines = {"Content-Type: application/json"},
                  .userAgent = "tvcheck/9.9"});
  EXPECT_EQ(posted.httpStatus, 200);
  EXPECT_EQ(posted.failure, FetchFailure::kNone);
  // The UTF-8 body comes back untouched, although its charset is UTF-8.
  EXPECT_EQ(posted.body, json);
  const ByteResponse limited =
      FetchBytes({.url = server.Url("/v0/y"), .userAgent = "tvcheck/9.9"});
  // The status and body are returned for an error status as well.
  EXPECT_EQ(limited.httpStatus, 429);
  EXPECT_EQ(limited.body, json);

  const std::vector<std::string> requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  // Only Host, the caller's agent, the caller's lines and Content-Length: no Referer, no default
  // lines and no Cookie line.
  EXPECT_EQ(RequestHead(requests[0]), "POST /v0/x?limit=10 HTTP/1.1\r\n" +
                                          HostLine(server) +
                                          "\r\nUser-Agent: tvcheck/9.9\r\n"
                                          "Content-Type: application/json\r\n"
                                          "Content-Length: " +
                                          std::to_string(json.size()));
  EXPECT_TRUE(requests[0].ends_with(json));
  // The second request carries no Cookie line, although the first response set a=1.
  EXPECT_EQ(RequestHead(requests[1]), "GET /v0/y HTTP/1.1\r\n" +
                                          HostLine(server) +
                                          "\r\nUser-Agent: tvcheck/9.9");

  // A refused connection is reported as kConnectFailed with no status.
  const ByteResponse refused = FetchBytes({.url = ClosedUrl()});
  EXPECT_EQ(refused.failure, FetchFailure::kConnectFailed);
  EXPECT_EQ(refused.httpStatus, 0);
}

struct SizeLimitCase {
  std::string name;
  std::string head;
  // With 0, the server sends filler without end.
  std::size_t fillerBytes;  // 0: no end
  FetchFailure failure;
};

// The body is kept up to the limit; one byte more ends the transfer, with
// the bytes up to the limit as the body.
TEST_F(HttpFetchTest, FetchBytesCutsABodyOffAtItsSizeLimit) {
  // A 1 MiB limit is large enough to span many reads.
  constexpr std::size_t kLimit = 1 << 20;
  const std::string sized = "HTTP/1.1 200 OK\r\nContent-Length: ";
  // Traced: a body of exactly the limit succeeds; a declared length one byte over it, an unbounded
  // body and a chunked body with a huge chunk size all end as kTooLarge.
  const SizeLimitCase cases[] = {
      {"as long as the limit", sized + std::to_string(kLimit) + "\r\n\r\n",
       kLimit, FetchFailure::kNone},
      {"a byte longer",
       sized + std::to_string(kLimit + 1) + "\r\nConnection: close\r\n\r\n",
       kLimit + 1, FetchFailure::kTooLarge},
      {"without an end", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n", 0,
       FetchFailure::kTooLarge},
      {"chunks without an end",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
       "7fffffff\r\n",
       0, FetchFailure::kTooLarge},
  };
  for (const SizeLimitCase& c : cases) {
    StreamingServer server({.head = c.head, .fillerBytes = c.fillerBytes});
    const ByteResponse response =
        FetchBytes({.url = server.Url(), .sizeLimit = kLimit});
    // The reason text is printed to help explain an unexpected failure.
    EXPECT_EQ(response.failure, c.failure) << c.name << ": " << response.reason;
    EXPECT_EQ(response.httpStatus, 200) << c.name;
    // A reason is given only when the fetch fails.
    EXPECT_EQ(response.reason.empty(), c.failure == FetchFailure::kNone)
        << c.name;
    // In every case the body is exactly kLimit bytes, all of them filler 'x'.
    EXPECT_EQ(response.body.size(), kLimit) << c.name;
    EXPECT_EQ(response.body.find_first_not_of('x'), std::string::npos)
        << c.name;
  }
}

// What arrived up to the limit is still the page, card and all.
TEST_F(HttpFetchTest, AnEndlessPageIsCutOffAtThePageSizeLimit) {
  const std::string start = "<html>the card</html>";
  // The server sends start and then filler without end.
  StreamingServer server({.start = start});
  const FetchResult fetched = FetchPage(server.Url("/s?wd=x"));
  // The cut-off is reported as a failure, yet the status, the final URL and the page up to
  // kPageSizeLimit are all still returned.
  EXPECT_EQ(fetched.failure, FetchFailure::kTooLarge) << fetched.reason;
  EXPECT_EQ(fetched.httpStatus, 200);
  EXPECT_EQ(fetched.finalUrl, server.Url("/s?wd=x"));
  ASSERT_EQ(fetched.page.size(), kPageSizeLimit);
  EXPECT_TRUE(fetched.page.starts_with(start));
}

// libcurl, following redirects, does not read their bodies: endless bodies
// of endless redirects end at the bound on redirects, not at the size limit.
TEST_F(HttpFetchTest, RedirectsWithEndlessBodiesEndAtTheRedirectBound) {
  StreamingServer server({.head = "HTTP/1.1 302 Found\r\nLocation: /next\r\n"
                                  "Connection: close\r\n\r\n"});
  const FetchResult fetched = FetchPage(server.Url("/first"));
  EXPECT_EQ(fetched.failure, FetchFailure::kTooManyRedirects) << fetched.reason;
  EXPECT_EQ(fetched.httpStatus, 302);
  EXPECT_EQ(fetched.page.size(), 0u);
  // The first request plus kMaxRedirects followed hops, each answered with a body that never ends.
  EXPECT_EQ(server.Requests().size(),
            static_cast<std::size_t>(internal::kMaxRedirects + 1));
}

struct DeadlineCase {
  std::string name;
  StreamingServerOptions server;
  FetchFailure failure;
  std::string bodyStart;
};

// Whatever the pace of the answer, the request ends at its deadline: past
// it, an answer that had begun could not be read whole; one that never
// began is a time-out, as the connect time-out would make it.
TEST_F(HttpFetchTest, TheDeadlineEndsARequestWhateverItsPace) {
  using std::chrono::milliseconds;
  using std::chrono::seconds;
  const std::string head = StreamingServerOptions().head;
  // Traced: a drip of 4 bytes a second and a head followed by silence both end as kDeadline with
  // status 200 and what arrived so far; a server that never sends a head ends as kTimedOut with
  // status 0.
  const DeadlineCase cases[] = {
      {"4 bytes a second",
       {.start = "drip", .stepBytes = 4, .pause = milliseconds(1000)},
       FetchFailure::kDeadline,
       "dripxxxx"},
      {"a header block, then silence",
       {.start = "", .stepBytes = 0, .pause = seconds(30)},
       FetchFailure::kDeadline,
       ""},
      {"no answer",
       {.head = "", .stepBytes = 0, .pause = seconds(30)},
       FetchFailure::kTimedOut,
       ""},
  };
  // Longer than the deadline: only the deadline can end these.
  internal::FetchSettings().stallSeconds = 10;
  // Each case must take at least the 2 s deadline and end well before the server's own pauses.
  for (const DeadlineCase& c : cases) {
    StreamingServer server(c.server);
    const auto started = std::chrono::steady_clock::now();
    const ByteResponse response =
        FetchBytes({.url = server.Url(), .deadline = seconds(2)});
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_GE(took, seconds(2)) << c.name;
    // Far below the server's own pauses, with room for a loaded machine.
    EXPECT_LT(took, seconds(10)) << c.name;
    EXPECT_EQ(response.failure, c.failure) << c.name << ": " << response.reason;
    EXPECT_FALSE(response.reason.empty()) << c.name;
    EXPECT_TRUE(response.body.starts_with(c.bodyStart)) << c.name;
    EXPECT_EQ(response.httpStatus,
              c.failure == FetchFailure::kDeadline ? 200 : 0)
        << c.name;
  }
}

struct RetryAfterCase {
  std::string name;
  std::vector<std::string> headerLines;
  // The accepted range for retryAfter, both ends inclusive.
  std::optional<std::chrono::seconds> low, high;  // none: no wait
};

// Formats a time as a GMT HTTP date; gmtime_r fills the local parts rather than a shared static
// struct.
std::string HttpDate(std::chrono::system_clock::time_point when) {
  const std::time_t time = std::chrono::system_clock::to_time_t(when);
  std::tm parts{};
  gmtime_r(&time, &parts);
  char text[64];
  std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &parts);
  return text;
}

TEST_F(HttpFetchTest, FetchBytesGivesTheWaitRetryAfterAsksFor) {
  using std::chrono::seconds;
  const auto now = std::chrono::system_clock::now();
  // Traced: a number of seconds is taken as given; a date 60 s ahead may come out between 58 and
  // 61 s, allowing for whole-second formatting and the time spent fetching; a past date gives 0;
  // an absent or unparsable value gives no wait.
  const RetryAfterCase cases[] = {
      {"seconds", {"Retry-After: 120"}, seconds(120), seconds(120)},
      {"a date a minute ahead",
       {"Retry-After: " + HttpDate(now + seconds(60))},
       seconds(58),
       seconds(61)},
      {"a date gone by",
       {"Retry-After: " + HttpDate(now - seconds(600))},
       seconds(0),
       seconds(0)},
      {"absent", {}, std::nullopt, std::nullopt},
      {"garbage", {"Retry-After: soon"}, std::nullopt, std::nullopt},
  };
  for (const RetryAfterCase& c : cases) {
    ScriptedServer server(
        {HttpResponse("{}", c.headerLines, "HTTP/1.1 429 Too Many Requests")});
    const ByteResponse response = FetchBytes({.url = server.Url()});
    EXPECT_EQ(response.httpStatus, 429) << c.name;
    // Whether a wait is given must match the case before the range is checked.
    ASSERT_EQ(response.retryAfter.has_value(), c.low.has_value()) << c.name;
    if (c.low) {
      EXPECT_GE(*response.retryAfter, *c.low) << c.name;
      EXPECT_LE(*response.retryAfter, *c.high) << c.name;
    }
  }
}

TEST_F(HttpFetchTest, RedirectsThroughAProxyAreFollowedHopByHop) {
  // The proxy answers all three hops in turn, so each hop's request can be checked.
  ScriptedServer proxyServer(
      {HttpResponse("", {"Location: http://elsewhere.invalid/b"},
                    "HTTP/1.1 302 Found"),
       HttpResponse("", {"Location: http://origin.invalid/c"},
                    "HTTP/1.1 307 Temporary Redirect"),
       HttpResponse("third hop")});
  const Text proxy = "127.0.0.1:" + std::to_string(proxyServer.Port());
  Text cookies = "a=1";
  Bytes postBytes;
  // .invalid names never resolve, so every hop has to go through the proxy.
  EXPECT_EQ(HttpFetch("http://origin.invalid/a", {.method = 1,
                                                  .postText = "x=1",
                                                  .cookies = &cookies,
                                                  .postBytes = &postBytes,
                                                  .proxy = &proxy}),
            "third hop");
  const std::vector<std::string> sent = proxyServer.Requests();
  ASSERT_EQ(sent.size(), 3u);
  // The first hop is a POST with its body and the caller's cookies.
  EXPECT_EQ(RequestLine(sent[0]), "POST http://origin.invalid/a HTTP/1.1");
  EXPECT_EQ(RequestBody(sent[0]), "x=1");
  EXPECT_EQ(RequestHeader(sent[0], "Cookie"), "a=1");
  // A 302 turns the request into a plain GET, as without a proxy; the
  // caller's cookies are not shown to another host.
  EXPECT_EQ(RequestLine(sent[1]), "GET http://elsewhere.invalid/b HTTP/1.1");
  EXPECT_EQ(RequestBody(sent[1]), "");
  EXPECT_EQ(CountLines(sent[1], "Cookie"), 0);
  // Back at the first host they are sent again.
  EXPECT_EQ(RequestLine(sent[2]), "GET http://origin.invalid/c HTTP/1.1");
  EXPECT_EQ(RequestHeader(sent[2], "Cookie"), "a=1");
}

// HTTPS against a real server: nginx with a certificate from a CA made for
// this run.
class HttpFetchTlsTest : public HttpFetchTest {
 protected:
  // One TLS server is shared by the whole suite and deleted when the suite ends.
  static void SetUpTestSuite() {
    tls_ = new testing::TlsServer();
    tls_->AddFile("/page.html", "secure page");
  }
  static void TearDownTestSuite() {
    delete tls_;
    tls_ = nullptr;
  }
  // caFile must be set after the base SetUp, because that call replaces the whole settings object.
  void SetUp() override {
    HttpFetchTest::SetUp();
    internal::FetchSettings().caFile = tls_->CaFile();
  }
  static testing::TlsServer* tls_;
};

testing::TlsServer* HttpFetchTlsTest::tls_ = nullptr;

TEST_F(HttpFetchTlsTest, FetchesOverVerifiedTls) {
  Text rawHeaders;
  EXPECT_EQ(HttpFetch(tls_->Url("/page.html"), {.rawHeaders = &rawHeaders}),
            "secure page");
  // 17 is the length of "HTTP/1.1 200 OK\r\n".
  EXPECT_EQ(rawHeaders.substr(0, 17), "HTTP/1.1 200 OK\r\n");
  // The scheme is recognised in any case.
  EXPECT_EQ(HttpFetch("HTTPS://127.0.0.1:" + std::to_string(tls_->Port()) +
                      "/page.html"),
            "secure page");
}

TEST_F(HttpFetchTlsTest, AGivenProxyIsNotUsedForHttps) {
  ScriptedServer proxyServer({HttpResponse("via proxy")},
                             ScriptedServer::Always());
  const Text proxy = "127.0.0.1:" + std::to_string(proxyServer.Port());
  // The page comes straight from the TLS server, and the proxy gets no request.
  EXPECT_EQ(HttpFetch(tls_->Url("/page.html"), {.proxy = &proxy}),
            "secure page");
  EXPECT_EQ(proxyServer.RequestCount(), 0);
}

TEST_F(HttpFetchTlsTest, RefusesACertificateItCannotVerify) {
  // Without the run's CA file, the server's certificate cannot be verified.
  internal::FetchSettings().caFile.clear();
  Text headers = "H: 1";
  // The fetch fails with an empty page, and headers is not rewritten.
  EXPECT_EQ(HttpFetch(tls_->Url("/page.html"), {.headers = &headers}), "");
  EXPECT_EQ(headers, "H: 1");
}

TEST_F(HttpFetchTlsTest, FollowsARedirectFromHttpToHttps) {
  const std::string redirect = HttpResponse(
      "", {"Location: " + tls_->Url("/page.html")}, "HTTP/1.1 302 Found");
  {
    ScriptedServer server({redirect});
    // A 302 from plain http to https is followed.
    EXPECT_EQ(HttpFetch(server.Url("/start")), "secure page");
  }
  {
    // Through a proxy: the https hop goes direct.
    ScriptedServer proxyServer({redirect}, ScriptedServer::Always());
    const Text proxy = "127.0.0.1:" + std::to_string(proxyServer.Port());
    EXPECT_EQ(HttpFetch("http://start.invalid/", {.proxy = &proxy}),
              "secure page");
    // The proxy handles only the first, plain-http hop.
    EXPECT_EQ(proxyServer.RequestCount(), 1);
  }
}

}  // namespace
}  // namespace tvcheck
