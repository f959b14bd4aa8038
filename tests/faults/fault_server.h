// A loopback HTTP peer that misbehaves on purpose: each accepted connection
// is handed to a scripted behaviour that may answer in part, stall, drip,
// reset or close at once. Each connection is served on a thread of its own,
// so that a peer still busy with an earlier client does not hold up the next.
#ifndef TVCHECK_TESTS_FAULTS_FAULT_SERVER_H_
#define TVCHECK_TESTS_FAULTS_FAULT_SERVER_H_

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "tests/support/loopback_server.h"

namespace tvcheck::testing {

class FaultServer;

// What the server does with one accepted connection (fd). It reads the
// request itself (ReadRequest) when it wants to; the connection is closed
// normally after it returns unless it set fd to -1 (see Reset).
using FaultBehaviour = std::function<void(FaultServer& server, int& fd)>;

class FaultServer {
 public:
  explicit FaultServer(FaultBehaviour behaviour)
      : behaviour_(std::move(behaviour)),
        server_("FaultServer",
                [this](LoopbackServer&, int& fd) { behaviour_(*this, fd); },
                {.threadPerConnection = true}) {}
  FaultServer(const FaultServer&) = delete;
  FaultServer& operator=(const FaultServer&) = delete;
  // Wakes a behaviour that waits (Wait returns false) and joins the threads.
  ~FaultServer() = default;

  int Port() const { return server_.Port(); }
  // "http://127.0.0.1:<port>" followed by path.
  std::string Url(std::string_view path = "/") const {
    return server_.Url(path);
  }
  int Connections() const { return server_.Connections(); }

  // For behaviours. Reads up to the blank line that ends the request head
  // (and the body its Content-Length announces).
  static std::string ReadRequest(int fd) { return ReadHttpRequest(fd); }
  // Writes all bytes; false when the peer went away first.
  static bool Write(int fd, std::string_view bytes) {
    return WriteAll(fd, bytes);
  }
  // Waits until the peer closes the connection; false when the server is
  // stopping first.
  bool WaitForPeerClose(int fd) { return server_.WaitForPeerClose(fd); }
  // Closes with a TCP reset instead of an orderly close; fd becomes -1.
  static void Reset(int& fd) { ResetConnection(fd); }
  // Sleeps for the time given; false when the server is stopping.
  bool Wait(std::chrono::milliseconds time) { return server_.Wait(time); }

 private:
  FaultBehaviour behaviour_;
  // Last, so that its threads end before the behaviour goes.
  LoopbackServer server_;
};

}  // namespace tvcheck::testing

#endif  // TVCHECK_TESTS_FAULTS_FAULT_SERVER_H_
