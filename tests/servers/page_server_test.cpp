// The page server: the page and status it serves may change between
// requests, every request path is recorded, a fixed port is waited for while
// it is held, and the helper program serves a file as it is at each request.
#include "tests/support/page_server.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/servers/helper_program.h"
#include "tests/support/http_message.h"
#include "web/http_fetch.h"

namespace tvcheck {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using testing::PageServer;
using ::testing::StartsWith;

// The body, and the status line first in rawHeaders.
struct Fetched {
  std::string body;
  std::string rawHeaders;
};

Fetched Fetch(const std::string& url) {
  Fetched fetched;
  HttpFetchOptions options;
  options.rawHeaders = &fetched.rawHeaders;
  fetched.body = HttpFetch(url, options);
  return fetched;
}

TEST(PageServerTest, ServesThePageSetLastAndRecordsEachPath) {
  struct Page {
    std::string body;
    std::string contentType;
    std::string statusLine;
    std::string path;
  };
  const std::vector<Page> pages = {
      {"<p>first</p>", "text/html", "HTTP/1.1 200 OK", "/s?wd=a"},
      {"<p>second</p>", "text/html; charset=gbk", "HTTP/1.1 200 OK", "/"},
      {"missing", "text/plain", "HTTP/1.1 404 Not Found", "/gone"},
      {"", "text/html", "HTTP/1.1 200 OK", "/s?wd=%E7%94%B5"},
  };
  PageServer server("unused", "text/html");
  std::vector<std::string> paths;
  for (const Page& page : pages) {
    SCOPED_TRACE(page.path);
    server.SetPage(page.body, page.contentType, page.statusLine);
    const Fetched fetched = Fetch(server.Url(page.path));
    EXPECT_THAT(fetched.rawHeaders, StartsWith(page.statusLine + "\r\n"));
    EXPECT_NE(
        fetched.rawHeaders.find("Content-Type: " + page.contentType + "\r\n"),
        std::string::npos)
        << fetched.rawHeaders;
    if (page.statusLine.ends_with("200 OK")) {
      EXPECT_EQ(fetched.body, page.body);
    }
    paths.push_back(page.path);
    EXPECT_EQ(server.RequestPaths(), paths);
  }
  EXPECT_EQ(testing::RequestLine(server.Requests()[0]), "GET /s?wd=a HTTP/1.1");
}

TEST(PageServerTest, PageChangedFromAnotherThreadWhileServing) {
  PageServer server("0", "text/plain");
  std::thread changer([&server] {
    for (int i = 1; i <= 200; ++i) {
      server.SetPage(std::to_string(i), "text/plain");
    }
  });
  std::vector<int> seen;
  for (int i = 0; i < 20; ++i)
    seen.push_back(std::stoi(Fetch(server.Url()).body));
  changer.join();
  // Each answer is one whole page that was set, never a mix.
  for (const int page : seen) {
    EXPECT_GE(page, 0);
    EXPECT_LE(page, 200);
  }
  EXPECT_EQ(Fetch(server.Url()).body, "200");
  EXPECT_EQ(server.RequestCount(), 21);
}

TEST(PageServerTest, FixedPortIsWaitedForWhileAnotherServerHoldsIt) {
  // Never a port the system hands out: a client could take it in the
  // moment between the holder letting it go and the second server's bind.
  const int port = testing::FreeLoopbackPort();
  std::optional<PageServer> holder(std::in_place, "holder", "text/plain",
                                   testing::PageServerOptions{.port = port});
  // Without a wait, a held port is an error.
  EXPECT_THROW(PageServer("second", "text/plain", {.port = port}),
               std::runtime_error);

  std::thread release([&holder] {
    std::this_thread::sleep_for(300ms);
    holder.reset();
  });
  const auto started = std::chrono::steady_clock::now();
  PageServer second("second", "text/plain", {.port = port, .portWait = 20s});
  const auto waited = std::chrono::steady_clock::now() - started;
  release.join();
  EXPECT_GE(waited, 250ms);
  EXPECT_LT(waited, 10s);
  EXPECT_EQ(second.Port(), port);
  EXPECT_EQ(Fetch(second.Url("/here")).body, "second");
  EXPECT_THAT(second.RequestPaths(), ElementsAre("/here"));
}

// The helper program, run on a file; its standard output is read line by
// line.
class PageProgramTest : public testing::HelperProgramTest {
 protected:
  void SetUp() override {
    HelperProgramTest::SetUp();
    file_ = dir_ / "page.html";
  }

  void WriteFile(const std::string& bytes) {
    HelperProgramTest::WriteFile(file_, bytes);
  }

  void Start(std::vector<std::string> args) {
    HelperProgramTest::Start(TVCHECK_TEST_PAGE_SERVER, std::move(args));
  }

  std::filesystem::path file_;
};

TEST_F(PageProgramTest, ServesTheFileAsItIsAtEachRequest) {
  WriteFile("<p>one</p>");
  Start({file_.string()});
  const std::string port = NextLine();
  ASSERT_FALSE(port.empty()) << "no port printed";
  const std::string url = "http://127.0.0.1:" + port;

  const Fetched first = Fetch(url + "/s?wd=one");
  EXPECT_THAT(first.rawHeaders, StartsWith("HTTP/1.1 200 OK\r\n"));
  EXPECT_NE(first.rawHeaders.find("Content-Type: text/html\r\n"),
            std::string::npos);
  EXPECT_EQ(first.body, "<p>one</p>");
  EXPECT_EQ(NextLine(), "/s?wd=one");

  WriteFile("<p>two, longer</p>");
  EXPECT_EQ(Fetch(url + "/two").body, "<p>two, longer</p>");
  EXPECT_EQ(NextLine(), "/two");

  std::filesystem::remove(file_);
  EXPECT_THAT(Fetch(url + "/none").rawHeaders,
              StartsWith("HTTP/1.1 404 Not Found\r\n"));
  EXPECT_EQ(NextLine(), "/none");
}

TEST_F(PageProgramTest, ServesOnTheGivenPort) {
  WriteFile("fixed");
  const int port = testing::FreeLoopbackPort();
  Start({file_.string(), std::to_string(port)});
  EXPECT_EQ(NextLine(), std::to_string(port));
  EXPECT_EQ(Fetch("http://127.0.0.1:" + std::to_string(port) + "/").body,
            "fixed");
}

TEST_F(PageProgramTest, WrongArgumentsAreRefused) {
  Start({});
  EXPECT_EQ(ExitStatus(), 2);
  EXPECT_EQ(NextLine(), "");
}

}  // namespace
}  // namespace tvcheck
