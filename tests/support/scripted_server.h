// A scripted HTTP peer for tests and benchmarks: listens on 127.0.0.1 on a
// free port, reads each request whole, records its raw bytes, answers with
// scripted bytes and closes the connection. One connection at a time, on its
// own thread. Free of GoogleTest so that any target may link it.
#ifndef TVCHECK_TESTS_SUPPORT_SCRIPTED_SERVER_H_
#define TVCHECK_TESTS_SUPPORT_SCRIPTED_SERVER_H_

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/support/loopback_listener.h"

namespace tvcheck::testing {

struct ScriptedServerOptions {
  // After the scripted responses run out: true answers every further
  // connection with the last response, false closes it unanswered.
  bool repeatLast = false;
  // How long each connection stays open after its response was written (or
  // after its request was read, when there is no response for it), to show
  // a client a server that stalls.
  std::chrono::milliseconds holdOpen{0};
};

class ScriptedServer {
 public:
  // The n-th connection is answered with responses[n], byte for byte.
  explicit ScriptedServer(std::vector<std::string> responses,
                          ScriptedServerOptions options = {});
  // Every connection is answered with the same response.
  static ScriptedServerOptions Always() { return {.repeatLast = true}; }

  ScriptedServer(const ScriptedServer&) = delete;
  ScriptedServer& operator=(const ScriptedServer&) = delete;
  ~ScriptedServer();

  // Replaces the script: the next connection gets responses[0]. For
  // responses that must name the server's own port.
  void SetResponses(std::vector<std::string> responses);

  int Port() const { return listening_.Port(); }
  // "http://127.0.0.1:<port>" followed by path.
  std::string Url(std::string_view path = "/") const;

  // Raw bytes of every request received so far (request line, header
  // lines, blank line and the Content-Length body), in arrival order. A
  // request is recorded before its response is written.
  std::vector<std::string> Requests() const;
  int RequestCount() const;

 private:
  void Serve();
  void Answer(int connection);

  std::vector<std::string> responses_;
  ScriptedServerOptions options_;
  LoopbackListener listening_{"ScriptedServer"};
  std::size_t answered_ = 0;
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

// A complete response: the status line, the given header lines, then
// "Content-Length" and "Connection: close" unless the given lines hold them,
// a blank line and the body. Lines are given without "\r\n".
std::string HttpResponse(std::string_view body,
                         const std::vector<std::string>& headerLines = {},
                         std::string_view statusLine = "HTTP/1.1 200 OK");

// The header block of a recorded request (up to its blank line, excluded),
// and the value of the first header line with the name (case ignored), or
// "" when there is none.
std::string RequestHead(std::string_view request);
std::string RequestLine(std::string_view request);
std::string RequestBody(std::string_view request);
std::string RequestHeader(std::string_view request, std::string_view name);
// Header lines of a recorded request after the request line, in order.
std::vector<std::string> RequestHeaderLines(std::string_view request);

}  // namespace tvcheck::testing

#endif  // TVCHECK_TESTS_SUPPORT_SCRIPTED_SERVER_H_
