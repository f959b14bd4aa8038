// FetchBytes keeps its connection for the next request of the same thread,
// and asks once more on a new connection when a kept one turns out closed
// before any byte of the answer came.
#include "tests/support/kept_connection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/environment_variable.h"
#include "tests/support/http_message.h"
#include "tests/support/loopback_server.h"
#include "tests/support/tls_server.h"
#include "web/fetch_bytes.h"
#include "web/fetch_failure.h"
#include "web/http_fetch_internal.h"

// Options are written as designated initializers that name only what a
// test sets; the rest keep their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace tvcheck {
namespace {

using testing::HttpResponse;
using testing::KeptAlive;
using testing::KeptAnswer;
using testing::LoopbackServer;

// What the server does with the n-th request it reads (from 0, over every
// connection).
using Script = std::function<KeptAnswer(int n)>;

KeptAnswer Kept(int n) {
  return {KeptAlive(HttpResponse("answer " + std::to_string(n)))};
}

struct KeptCase {
  std::string name;
  Script script;
  int connections;   // accepted by the server
  int requestsRead;  // by the server, a retried request twice
  // Of the four requests (GET, POST, GET, GET), the ones that fail.
  std::vector<bool> fails = {false, false, false, false};
};

class KeptConnectionTest : public ::testing::TestWithParam<KeptCase> {
 protected:
  void SetUp() override {
    internal::FetchSettings() = {.connectTimeoutMs = 5000, .stallSeconds = 5};
  }
  void TearDown() override { internal::FetchSettings() = {}; }
};

TEST_P(KeptConnectionTest, EveryRequestOnTheFewestConnections) {
  const KeptCase& test = GetParam();
  std::atomic<int> read{0};
  LoopbackServer server("KeptConnectionTest",
                        [&](LoopbackServer& self, int& fd) {
                          testing::ServeKeptConnection(
                              self, fd, [&](const std::string&, int) {
                                return test.script(read++);
                              });
                        },
                        {.threadPerConnection = true});

  const std::vector<std::string> methods = {"GET", "POST", "GET", "GET"};
  for (std::size_t i = 0; i < methods.size(); ++i) {
    SCOPED_TRACE("request " + std::to_string(i));
    const ByteResponse response =
        FetchBytes({.url = server.Url("/v0/" + std::to_string(i)),
                    .method = methods[i],
                    .body = methods[i] == "POST" ? "{\"keyword\":\"x\"}" : ""});
    if (test.fails[i]) {
      EXPECT_EQ(response.failure, FetchFailure::kBrokenOff);
    } else {
      EXPECT_EQ(response.failure, FetchFailure::kNone) << response.reason;
      EXPECT_EQ(response.httpStatus, 200);
      EXPECT_TRUE(response.body.starts_with("answer ")) << response.body;
    }
  }
  EXPECT_EQ(server.Connections(), test.connections);
  EXPECT_EQ(server.RequestCount(), test.requestsRead);
}

INSTANTIATE_TEST_SUITE_P(
    Servers, KeptConnectionTest,
    ::testing::Values(
        KeptCase{"KeepsItsConnections", &Kept, 1, 4},
        KeptCase{"AnswersWithConnectionClose",
                 [](int n) {
                   return KeptAnswer{
                       HttpResponse("answer " + std::to_string(n)), true};
                 },
                 4, 4},
        KeptCase{"ClosesSilentlyAfterEachAnswer",
                 [](int n) {
                   return KeptAnswer{Kept(n).bytes, true};
                 },
                 4, 4},
        // The kept connection ends under the POST (a search): asked once
        // more, on a new connection.
        KeptCase{"DropsTheSecondRequestUnanswered",
                 [](int n) {
                   return n == 1 ? KeptAnswer{"", true} : Kept(n);
                 },
                 2, 5},
        KeptCase{"DropsTheThirdRequestUnanswered",
                 [](int n) {
                   return n == 2 ? KeptAnswer{"", true} : Kept(n);
                 },
                 2, 5},
        // Once an answer began, its failure stands: no second asking.
        KeptCase{"BreaksOffTheSecondAnswer",
                 [](int n) {
                   return n == 1 ? KeptAnswer{"HTTP/1.1 200 OK\r\n"
                                              "Content-Length: 100\r\n\r\n"
                                              "answer, cut",
                                              true}
                                 : Kept(n);
                 },
                 2,
                 4,
                 {false, true, false, false}},
        // A second drop, on the new connection: the failure stands.
        KeptCase{"DropsTheSecondRequestTwice",
                 [](int n) {
                   return n == 1 || n == 2 ? KeptAnswer{"", true} : Kept(n);
                 },
                 3,
                 5,
                 {false, true, false, false}}),
    [](const ::testing::TestParamInfo<KeptCase>& kept) {
      return kept.param.name;
    });

// A server that keeps its connections and answers every request with its
// own name, counting what it reads.
class NamedServer {
 public:
  explicit NamedServer(std::string name)
      : server_("NamedServer",
                [this, name](LoopbackServer& self, int& fd) {
                  testing::ServeKeptConnection(
                      self, fd, [&name](const std::string&, int) {
                        return KeptAnswer{KeptAlive(HttpResponse(name))};
                      });
                },
                {.threadPerConnection = true}) {}
  LoopbackServer& Server() { return server_; }

 private:
  LoopbackServer server_;
};

// A proxy set between two requests of a run is taken at once: the kept
// direct connection does not carry the next request around it, and once the
// proxy is gone again the server is asked directly.
TEST(KeptConnectionProxyTest, AProxySetWithinARunIsTakenAtTheNextRequest) {
  NamedServer origin("origin");
  NamedServer proxy("proxy");
  const testing::EnvironmentVariable noProxy("no_proxy", nullptr);
  const testing::EnvironmentVariable noProxyUpper("NO_PROXY", nullptr);
  const testing::EnvironmentVariable noHttpProxy("http_proxy", nullptr);
  const testing::EnvironmentVariable noAllProxy("all_proxy", nullptr);
  const testing::EnvironmentVariable noAllProxyUpper("ALL_PROXY", nullptr);
  const std::string url = origin.Server().Url("/v0/subjects/8");
  EXPECT_EQ(FetchBytes({.url = url}).body, "origin");
  {
    const testing::EnvironmentVariable httpProxy(
        "http_proxy", proxy.Server().Url("").c_str());
    EXPECT_EQ(FetchBytes({.url = url}).body, "proxy");
  }
  EXPECT_EQ(FetchBytes({.url = url}).body, "origin");
  EXPECT_EQ(proxy.Server().RequestCount(), 1);
  EXPECT_EQ(origin.Server().RequestCount(), 2);
  EXPECT_EQ(origin.Server().Connections(), 1);
}

// Each thread keeps a connection of its own: two threads asking at once
// never share one, and each reuses its own.
TEST(KeptConnectionThreadTest, EachThreadKeepsItsOwnConnection) {
  NamedServer server("answer");
  constexpr int kThreads = 2;
  constexpr int kRequests = 20;
  std::atomic<int> answered{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kRequests; ++i) {
        const ByteResponse response =
            FetchBytes({.url = server.Server().Url("/v0/subjects/8")});
        if (response.failure == FetchFailure::kNone &&
            response.body == "answer") {
          ++answered;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(answered, kThreads * kRequests);
  EXPECT_EQ(server.Server().Connections(), kThreads);
}

// Over TLS the requests share one connection too: nginx numbers its
// connections, and every answer names the one it came on.
TEST(KeptConnectionTlsTest, RequestsShareOneTlsConnection) {
  testing::TlsServer server({testing::CertKind::kGood},
                            "location /n { return 200 \"$connection\"; }");
  internal::FetchSettings() = {
      .connectTimeoutMs = 5000, .stallSeconds = 5, .caFile = server.CaFile()};
  std::vector<std::string> connections;
  for (int i = 0; i < 4; ++i) {
    const ByteResponse response = FetchBytes({.url = server.Url("/n")});
    EXPECT_EQ(response.failure, FetchFailure::kNone) << response.reason;
    connections.push_back(response.body);
  }
  internal::FetchSettings() = {};
  ASSERT_FALSE(connections[0].empty());
  EXPECT_EQ(connections,
            std::vector<std::string>(connections.size(), connections[0]));
}

}  // namespace
}  // namespace tvcheck
