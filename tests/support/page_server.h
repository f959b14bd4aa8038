// A loopback HTTP server that answers every request with the same page,
// which may be changed while it serves: for benchmarks, for the end-to-end
// test and for runs of the real program. One connection at a time; every
// request is recorded.
#ifndef TVCHECK_TESTS_SUPPORT_PAGE_SERVER_H_
#define TVCHECK_TESTS_SUPPORT_PAGE_SERVER_H_

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/loopback_server.h"

namespace tvcheck::testing {

struct PageServerOptions {
  // As in LoopbackServerOptions: 0 for a free port, or a fixed port waited
  // for up to portWait while another process holds it.
  int port = 0;
  std::chrono::milliseconds portWait{0};
  // How long each answer waits after its request was read, to show a client
  // a slow service.
  std::chrono::milliseconds delay{0};
};

class PageServer {
 public:
  // Throws std::runtime_error when it cannot listen.
  PageServer(std::string_view body, std::string_view contentType,
             PageServerOptions options = {});
  PageServer(const PageServer&) = delete;
  PageServer& operator=(const PageServer&) = delete;

  // What later requests are answered with; safe while the server serves.
  void SetPage(std::string_view body, std::string_view contentType,
               std::string_view statusLine = "HTTP/1.1 200 OK");

  int Port() const { return server_.Port(); }
  // "127.0.0.1:<port>".
  std::string HostAndPort() const { return server_.HostAndPort(); }
  // "http://127.0.0.1:<port>" followed by path.
  std::string Url(std::string_view path = "/") const {
    return server_.Url(path);
  }

  // As LoopbackServer records them; a request is recorded before it is
  // answered.
  std::vector<std::string> Requests() const { return server_.Requests(); }
  int RequestCount() const { return server_.RequestCount(); }
  std::vector<std::string> RequestPaths() const {
    return server_.RequestPaths();
  }

 private:
  void Answer(LoopbackServer& server, int fd);

  std::chrono::milliseconds delay_;
  std::mutex mutex_;
  // Shared with an answer being written, so that a change of page neither
  // waits for it nor copies the page.
  std::shared_ptr<const std::string> response_;
  // Last, so that it stops before the page goes.
  LoopbackServer server_;
};

}  // namespace tvcheck::testing

#endif  // TVCHECK_TESTS_SUPPORT_PAGE_SERVER_H_
