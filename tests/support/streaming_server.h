// A loopback HTTP server whose answer never ends, or ends only after a long
// while: each connection gets a header block and the start of a body, then
// filler in steps, fast or in drips, until the body is as long as
// asked, the peer goes away or the server stops. For the bounds on a
// request: its deadline and the size limit of its body.
#ifndef TVCHECK_TESTS_SUPPORT_STREAMING_SERVER_H_
#define TVCHECK_TESTS_SUPPORT_STREAMING_SERVER_H_

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/loopback_server.h"

namespace tvcheck::testing {

struct StreamingServerOptions {
  // The status line and header lines, blank line included. Without a
  // Content-Length the body ends when the connection does.
  std::string head =
      "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n"
      "Connection: close\r\n\r\n";
  // The first bytes of the body.
  std::string start = {};
  // The filler is this unit over and over; each step sends its next
  // stepBytes bytes (a step may end inside a unit), then pauses.
  std::string fillerUnit = "x";
  std::size_t stepBytes = 64 * 1024;
  std::chrono::milliseconds pause{0};
  // Filler bytes in all; 0 for no end.
  std::size_t fillerBytes = 0;
  // The last bytes of the body, after a filler that ends.
  std::string end = {};
};

class StreamingServer {
 public:
  // Throws std::runtime_error when it cannot listen.
  explicit StreamingServer(StreamingServerOptions options);
  StreamingServer(const StreamingServer&) = delete;
  StreamingServer& operator=(const StreamingServer&) = delete;

  int Port() const { return server_.Port(); }
  // "127.0.0.1:<port>".
  std::string HostAndPort() const { return server_.HostAndPort(); }
  // "http://127.0.0.1:<port>" followed by path.
  std::string Url(std::string_view path = "/") const {
    return server_.Url(path);
  }
  std::vector<std::string> Requests() const { return server_.Requests(); }

 private:
  void Answer(LoopbackServer& server, int fd) const;

  StreamingServerOptions options_;
  // Last, so that it stops before the options go.
  LoopbackServer server_;
};

}  // namespace tvcheck::testing

#endif  // TVCHECK_TESTS_SUPPORT_STREAMING_SERVER_H_
