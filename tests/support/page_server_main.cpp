// tvcheck_test_page_server FILE [PORT]
// Serves FILE's bytes as a text/html page on 127.0.0.1 (on PORT, or on a free
// port), reading the file again for every request so that a test may change
// the page between runs of a client; 404 while the file cannot be read.
// Prints the port on the first line of standard output, then the path of
// each request before it is answered, and serves until it is killed.
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/helper_server.h"
#include "tests/support/http_message.h"

namespace {

std::string PageResponse(const char* file, const std::string& /*request*/) {
  std::ifstream in(file, std::ios::binary);
  if (!in)
    return tvcheck::testing::HttpResponse("", {}, "HTTP/1.1 404 Not Found");
  const std::string body((std::istreambuf_iterator<char>(in)),
                         std::istreambuf_iterator<char>());
  return tvcheck::testing::HttpResponse(body, {"Content-Type: text/html"});
}

}  // namespace

int main(int argc, char** argv) {
  return tvcheck::testing::ServeFileUntilKilled(argc, argv, "FILE",
                                                PageResponse);
}
