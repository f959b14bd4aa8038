// HttpFetch and the whole check against peers that fail in one way each. A
// row states what the fetch reads (nothing, or the page as it arrived) and
// so what the check shows (the not-found message with the labels untouched
// when what was read holds no card, else the card's status and episode);
// every row ends within the shortened time-outs, or at the size limit.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "check/check_command.h"
#include "tests/faults/fault_server.h"
#include "tests/support/recording_view.h"
#include "tests/support/tls_server.h"
#include "text/code_page.h"
#include "text/text.h"
#include "web/http_fetch.h"
#include "web/http_fetch_internal.h"

namespace tvcheck {
namespace {

using std::chrono::milliseconds;
using testing::CertKind;
using ::testing::ElementsAre;
using testing::FaultServer;
using testing::RecordingView;
using testing::TlsServer;

// A GBK results page with a card whose spans hold status and episode.
std::string Page(std::string_view status = FromUtf8("更新至"),
                 std::string_view episode = FromUtf8("第12集")) {
  return "<html><head><style>.op-zx-new-tvideo-poster,.op-zx-new-tvideo-"
         "poster img{height:161px;}</style></head><body><div>"
         "<span class=\"c-gray small\">" +
         std::string(status) + "</span><span>" + std::string(episode) +
         "</span></div><script data-compress=\"off\">var a;</script>"
         "</body></html>";
}

std::string Head(std::size_t contentLength, std::string_view extraLines = "",
                 std::string_view contentType = "text/html") {
  return "HTTP/1.1 200 OK\r\nContent-Type: " + std::string(contentType) +
         "\r\n" + std::string(extraLines) +
         "Content-Length: " + std::to_string(contentLength) +
         "\r\nConnection: close\r\n\r\n";
}

enum class Read {
  kNothing,  // "": the check shows the not-found message
  kExactly,  // the page as given
  kPrefix,   // what arrived of the page: too little to hold the card
};

struct Row {
  std::string name;
  // The misbehaving peer, or (cert set) an nginx port with that certificate,
  // which the check reaches through a plain-http redirect.
  testing::FaultBehaviour behaviour;
  std::optional<CertKind> cert;
  Read read;
  // How the fetch ended, and the cause the check gives for it when there is
  // no card ("" for libcurl's own words).
  FetchFailure failure;
  std::string cause;
  std::string page;  // GBK
  std::string episodeUtf8 = "第12集";
  // Bytes of 'x' that follow the page, in what is served and what is read
  // (kept out of the row so that listing the rows stays cheap).
  std::size_t filler = 0;
  // The stall time-out for this row: a big body on a loaded machine may
  // pause for more than the usual second without anything being wrong.
  long stallSeconds = 1;
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

void Answer(int fd, std::string_view response) {
  FaultServer::ReadRequest(fd);
  FaultServer::Write(fd, response);
}

constexpr std::size_t kFiftyMiB = std::size_t{50} << 20;

std::vector<Row> Rows() {
  const std::string page = Page();
  std::vector<Row> rows;
  rows.push_back({"ResetMidBody",
                  [page](FaultServer& server, int& fd) {
                    FaultServer::ReadRequest(fd);
                    FaultServer::Write(fd, Head(page.size() + 1000) + page);
                    // Give the client time to read the page: a reset drops
                    // what its socket still holds unread.
                    server.Wait(milliseconds(500));
                    FaultServer::Reset(fd);
                  },
                  {},
                  Read::kExactly,
                  FetchFailure::kBrokenOff,
                  "连接中断",
                  page});
  rows.push_back({"TruncatedChunkedBody",
                  [page](FaultServer&, int& fd) {
                    char size[16];
                    std::snprintf(size, sizeof size, "%zx", page.size());
                    Answer(fd,
                           "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n"
                           "Connection: close\r\n\r\n" +
                               std::string(size) + "\r\n" + page + "\r\n");
                    // No last chunk: the connection just ends.
                  },
                  {},
                  Read::kExactly,
                  FetchFailure::kBrokenOff,
                  "连接中断",
                  page});
  rows.push_back({"AcceptsAndNeverAnswers",
                  [](FaultServer& server, int& fd) {
                    FaultServer::ReadRequest(fd);
                    server.WaitForPeerClose(fd);
                  },
                  {},
                  Read::kNothing,
                  FetchFailure::kTimedOut,
                  "连接超时",
                  ""});
  rows.push_back({"SlowDripPastStall",
                  [page](FaultServer& server, int& fd) {
                    FaultServer::ReadRequest(fd);
                    FaultServer::Write(fd, Head(page.size()));
                    // The body a byte at a time, slower than one a second:
                    // the card never arrives.
                    for (std::size_t i = 0; i < page.size(); ++i) {
                      if (!FaultServer::Write(fd, page.substr(i, 1)) ||
                          !server.Wait(milliseconds(1500))) {
                        break;
                      }
                    }
                  },
                  {},
                  Read::kPrefix,
                  FetchFailure::kTimedOut,
                  "连接超时",
                  page});
  rows.push_back({"MovedPermanentlyLoop",
                  [](FaultServer& server, int& fd) {
                    Answer(fd, "HTTP/1.1 301 Moved Permanently\r\nLocation: " +
                                   server.Url("/loop") +
                                   "\r\nContent-Length: 0\r\n"
                                   "Connection: close\r\n\r\n");
                  },
                  {},
                  Read::kNothing,
                  FetchFailure::kTooManyRedirects,
                  "重定向次数过多",
                  ""});
  rows.push_back({"HeaderBlockOf100KiB",
                  [page](FaultServer&, int& fd) {
                    std::string lines;
                    for (int i = 0; lines.size() < 100 * 1024; ++i) {
                      lines += "X-Filler-" + std::to_string(i) + ": " +
                               std::string(80, 'f') + "\r\n";
                    }
                    Answer(fd, Head(page.size(), lines) + page);
                  },
                  {},
                  Read::kExactly,
                  FetchFailure::kNone,
                  "",
                  page});
  rows.push_back({"ZeroByteInBody",
                  [page](FaultServer&, int& fd) {
                    const std::string body =
                        page + std::string(1, '\0') + "after the zero byte";
                    Answer(fd, Head(body.size()) + body);
                  },
                  {},
                  Read::kExactly,
                  FetchFailure::kNone,
                  "",
                  page});
  {
    // Declared UTF-8 but holding bytes that no UTF-8 has: each malformed
    // byte reads as U+FFFD, which GBK lacks, so it becomes "?".
    const std::string body = Page("airing", "ep\xFF\xFE!");
    rows.push_back(
        {"InvalidUtf8Declared",
         [body](FaultServer&, int& fd) {
           Answer(fd, Head(body.size(), "", "text/html; charset=utf-8") + body);
         },
         {},
         Read::kExactly,
         FetchFailure::kNone,
         "",
         Page("airing",
              "ep?"
              "?!"),
         "ep?"
         "?!"});
  }
  // Past the size limit the transfer is cut off; what arrived up to the
  // limit is the page, and its card is shown.
  const auto cutOff = [&page](std::string name,
                              testing::FaultBehaviour behaviour) {
    return Row{std::move(name),
               std::move(behaviour),
               {},
               Read::kExactly,
               FetchFailure::kTooLarge,
               "",
               page,
               "第12集",
               kPageSizeLimit - page.size(),
               5};
  };
  rows.push_back(
      cutOff("BodyOf50MiBCutOffAtTheLimit", [page](FaultServer&, int& fd) {
        Answer(fd, Head(page.size() + kFiftyMiB) + page +
                       std::string(kFiftyMiB, 'x'));
      }));
  rows.push_back(
      cutOff("EndlessBodyCutOffAtTheLimit", [page](FaultServer&, int& fd) {
        FaultServer::ReadRequest(fd);
        const std::string filler(std::size_t{1} << 16, 'x');
        bool open =
            FaultServer::Write(fd,
                               "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n"
                               "Connection: close\r\n\r\n" +
                                   page);
        while (open) open = FaultServer::Write(fd, filler);
      }));
  rows.push_back({"GarbageInsteadOfStatusLine",
                  [page](FaultServer&, int& fd) {
                    Answer(fd, "SSH-2.0-garbage \x01\x02\r\n\r\n" + page);
                  },
                  {},
                  Read::kNothing,
                  FetchFailure::kOther,
                  "",
                  ""});
  rows.push_back({"ImmediateClose",
                  [](FaultServer&, int&) {},
                  {},
                  Read::kNothing,
                  FetchFailure::kBrokenOff,
                  "连接中断",
                  ""});
  rows.push_back({"UntrustedCertificate",
                  {},
                  CertKind::kUntrusted,
                  Read::kNothing,
                  FetchFailure::kTlsRefused,
                  "证书验证失败",
                  ""});
  rows.push_back({"ExpiredCertificate",
                  {},
                  CertKind::kExpired,
                  Read::kNothing,
                  FetchFailure::kTlsRefused,
                  "证书验证失败",
                  ""});
  rows.push_back({"WrongHostCertificate",
                  {},
                  CertKind::kWrongHost,
                  Read::kNothing,
                  FetchFailure::kTlsRefused,
                  "证书验证失败",
                  ""});
  // The control for the three above: the same way in, a sound certificate.
  rows.push_back({"GoodCertificate",
                  {},
                  CertKind::kGood,
                  Read::kExactly,
                  FetchFailure::kNone,
                  "",
                  page});
  return rows;
}

class FaultTableTest : public ::testing::TestWithParam<Row> {
 protected:
  static void TearDownTestSuite() {
    delete certs_;
    certs_ = nullptr;
  }

  void SetUp() override {
    internal::FetchSettings() = {
        .connectTimeoutMs = 2000, .stallSeconds = 1, .caFile = {}};
    internal::ClearSharedCookieStore();
  }

  // Started by the first row that needs it (CTest runs each row in its own
  // process, and most rows do not).
  static TlsServer& Certs() {
    if (certs_ == nullptr) {
      certs_ = new TlsServer({CertKind::kGood, CertKind::kUntrusted,
                              CertKind::kExpired, CertKind::kWrongHost});
      certs_->AddFile("/s", Page());
    }
    return *certs_;
  }
  void TearDown() override {
    internal::FetchSettings() = {};
    internal::ClearSharedCookieStore();
  }

  static TlsServer* certs_;
};

TlsServer* FaultTableTest::certs_ = nullptr;

// Each fetch and each check ends well within this: the stall time-out is one
// second, the connect time-out two.
constexpr auto kBound = std::chrono::seconds(10);

void ExpectRead(const Row& row, const Text& read) {
  switch (row.read) {
    case Read::kNothing:
      EXPECT_EQ(read, "");
      break;
    case Read::kExactly:
      // Sizes first: a 50 MiB mismatch should not print 50 MiB.
      ASSERT_EQ(read.size(), row.page.size() + row.filler);
      EXPECT_TRUE(read == row.page + std::string(row.filler, 'x'))
          << "first bytes: " << read.substr(0, 300);
      break;
    case Read::kPrefix:
      EXPECT_LT(read.size(), row.page.size());
      EXPECT_TRUE(row.page.starts_with(read)) << read;
      break;
  }
}

TEST_P(FaultTableTest, FetchAndCheckEndAsStated) {
  const Row& row = GetParam();
  internal::FetchSettings().stallSeconds = row.stallSeconds;
  std::unique_ptr<FaultServer> server;
  std::string fetchUrl;
  if (row.cert) {
    fetchUrl = Certs().Url(*row.cert, "/s");
    internal::FetchSettings().caFile = Certs().CaFile();
    server = std::make_unique<FaultServer>([fetchUrl](FaultServer&, int& fd) {
      Answer(fd, "HTTP/1.1 301 Moved Permanently\r\nLocation: " + fetchUrl +
                     "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    });
  } else {
    server = std::make_unique<FaultServer>(row.behaviour);
    fetchUrl = server->Url("/s?wd=x");
  }

  auto started = std::chrono::steady_clock::now();
  const Text read = HttpFetch(fetchUrl);
  EXPECT_LT(std::chrono::steady_clock::now() - started, kBound);
  ExpectRead(row, read);

  internal::ClearSharedCookieStore();
  const FetchResult fetched = FetchPage(fetchUrl);
  EXPECT_EQ(fetched.failure, row.failure) << fetched.reason;
  EXPECT_EQ(fetched.reason.empty(), row.failure == FetchFailure::kNone)
      << fetched.reason;
  // What arrives of a dripped page depends on timing: the same kind of read,
  // not the same bytes.
  ExpectRead(row, fetched.page);

  RecordingView view("测试");
  // What the labels show before the check: left from an earlier one.
  view.status = "已完结：";
  view.episode = "第3集";
  started = std::chrono::steady_clock::now();
  const CheckOutcome outcome = CheckCommand(
      view, SearchAddressPrefix("127.0.0.1:" + std::to_string(server->Port())));
  EXPECT_LT(std::chrono::steady_clock::now() - started, kBound);
  if (row.read == Read::kNothing || row.read == Read::kPrefix) {
    const std::string unreachable =
        "message " + std::string(kUnreachableMessage) + "\n";
    ASSERT_EQ(view.calls.size(), 2u);
    EXPECT_EQ(view.calls[0], "fetch");
    EXPECT_TRUE(view.calls[1].starts_with(unreachable)) << view.calls[1];
    const std::string cause = view.calls[1].substr(unreachable.size());
    EXPECT_EQ(cause, row.cause.empty() ? fetched.reason : row.cause);
    EXPECT_EQ(outcome.kind, CheckOutcomeKind::kFailed);
    EXPECT_EQ(view.status, "已完结：");
    EXPECT_EQ(view.episode, "第3集");
  } else {
    EXPECT_THAT(view.calls, ElementsAre("fetch", "status 更新至：",
                                        "episode " + row.episodeUtf8));
  }

  if (row.name == "MovedPermanentlyLoop") {
    // Both runs gave up after a bounded number of requests.
    EXPECT_LE(server->Connections(), 2 * (internal::kMaxRedirects + 1) *
                                         (internal::kMaxMovedFollowUps + 1));
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultTableTest, ::testing::ValuesIn(Rows()),
                         [](const auto& row) { return row.param.name; });

}  // namespace
}  // namespace tvcheck
