// tvcheck_test_page_server FILE [PORT]
// Serves FILE's bytes as a text/html page on 127.0.0.1 (on PORT, or on a free
// port), reading the file again for every request so that a test may change
// the page between runs of a client; 404 while the file cannot be read.
// Prints the port on the first line of standard output, then the path of
// each request before it is answered, and serves until it is killed.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/http_message.h"
#include "tests/support/loopback_server.h"

namespace {

std::string PageResponse(const char* file) {
  std::ifstream in(file, std::ios::binary);
  if (!in)
    return tvcheck::testing::HttpResponse("", {}, "HTTP/1.1 404 Not Found");
  const std::string body((std::istreambuf_iterator<char>(in)),
                         std::istreambuf_iterator<char>());
  return tvcheck::testing::HttpResponse(body, {"Content-Type: text/html"});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s FILE [PORT]\n", argv[0]);
    return 2;
  }
  const char* file = argv[1];
  const int port = argc == 3 ? std::atoi(argv[2]) : 0;
  try {
    const tvcheck::testing::LoopbackServer server(
        "tvcheck_test_page_server",
        [file](tvcheck::testing::LoopbackServer& self, int& fd) {
          const std::string request = self.ReadRequest(fd);
          if (request.empty()) return;
          // Printed first: a client that has its answer finds its path out.
          std::printf("%s\n", tvcheck::testing::RequestPath(request).c_str());
          std::fflush(stdout);
          tvcheck::testing::WriteAll(fd, PageResponse(file));
        },
        {.port = port});
    std::printf("%d\n", server.Port());
    std::fflush(stdout);
    // The server answers on its own thread; this one waits for the kill.
    for (;;) pause();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
}
