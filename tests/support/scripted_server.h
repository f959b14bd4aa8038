// A scripted HTTP peer for tests and benchmarks: listens on 127.0.0.1 on a
// free port, reads each request whole, records its raw bytes, answers with
// scripted bytes and closes the connection. One connection at a time, so that
// the n-th response goes to the n-th connection.
#ifndef TVCHECK_TESTS_SUPPORT_SCRIPTED_SERVER_H_
#define TVCHECK_TESTS_SUPPORT_SCRIPTED_SERVER_H_

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/http_message.h"
#include "tests/support/loopback_server.h"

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

  int Port() const { return server_.Port(); }
  // "http://127.0.0.1:<port>" followed by path.
  std::string Url(std::string_view path = "/") const {
    return server_.Url(path);
  }

  // Raw bytes of every request received so far (request line, header
  // lines, blank line and the Content-Length body), in arrival order. A
  // request is recorded before its response is written.
  std::vector<std::string> Requests() const { return server_.Requests(); }
  int RequestCount() const { return server_.RequestCount(); }

 private:
  void Answer(LoopbackServer& server, int fd);

  std::mutex mutex_;
  std::vector<std::string> responses_;
  std::size_t answered_ = 0;
  ScriptedServerOptions options_;
  // Last, so that it stops before the script goes.
  LoopbackServer server_;
};

}  // namespace tvcheck::testing

#endif  // TVCHECK_TESTS_SUPPORT_SCRIPTED_SERVER_H_
