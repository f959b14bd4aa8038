// The page server: the page and status it serves may change between
// requests, every request path is recorded, a fixed port is waited for while
// it is held, and the helper program serves a file as it is at each request.
#include "tests/support/page_server.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/http_message.h"
#include "web/http_fetch.h"

extern char** environ;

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
  std::optional<PageServer> holder(std::in_place, "holder", "text/plain");
  const int port = holder->Port();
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
class HelperProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("tvcheck_page_server_test." + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    file_ = dir_ / "page.html";
  }

  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
    std::filesystem::remove_all(dir_);
  }

  void WriteFile(const std::string& bytes) {
    std::ofstream(file_, std::ios::binary | std::ios::trunc) << bytes;
  }

  void Start(std::vector<std::string> args) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    args.insert(args.begin(), TVCHECK_TEST_PAGE_SERVER);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int failed =
        posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    out_ = fds[0];
    ASSERT_EQ(failed, 0);
  }

  // The next line the program printed, or "" after ten seconds of silence.
  std::string NextLine() {
    std::string line;
    char c = 0;
    pollfd wait{out_, POLLIN, 0};
    while (poll(&wait, 1, 10000) > 0 && read(out_, &c, 1) == 1 && c != '\n') {
      line += c;
    }
    return line;
  }

  std::filesystem::path dir_;
  std::filesystem::path file_;
  pid_t pid_ = -1;
  int out_ = -1;
};

TEST_F(HelperProgramTest, ServesTheFileAsItIsAtEachRequest) {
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

TEST_F(HelperProgramTest, ServesOnTheGivenPort) {
  WriteFile("fixed");
  const int port = testing::FreeLoopbackPort();
  Start({file_.string(), std::to_string(port)});
  EXPECT_EQ(NextLine(), std::to_string(port));
  EXPECT_EQ(Fetch("http://127.0.0.1:" + std::to_string(port) + "/").body,
            "fixed");
}

TEST_F(HelperProgramTest, WrongArgumentsAreRefused) {
  Start({});
  int status = 0;
  ASSERT_EQ(waitpid(pid_, &status, 0), pid_);
  pid_ = -1;
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_EQ(NextLine(), "");
}

}  // namespace
}  // namespace tvcheck
