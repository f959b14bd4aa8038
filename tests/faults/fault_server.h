// A loopback HTTP peer that misbehaves on purpose: each accepted connection
// is handed to a scripted behaviour that may answer in part, stall, drip,
// reset or close at once. Each connection is served on a thread of its own,
// so that a peer still busy with an earlier client does not hold up the next.
#ifndef TVCHECK_TESTS_FAULTS_FAULT_SERVER_H_
#define TVCHECK_TESTS_FAULTS_FAULT_SERVER_H_

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/support/loopback_listener.h"

namespace tvcheck::testing {

class FaultServer;

// What the server does with one accepted connection (fd). It reads the
// request itself (ReadRequest) when it wants to; the connection is closed
// normally after it returns unless it set fd to -1 (see Reset).
using FaultBehaviour = std::function<void(FaultServer& server, int& fd)>;

class FaultServer {
 public:
  explicit FaultServer(FaultBehaviour behaviour);
  FaultServer(const FaultServer&) = delete;
  FaultServer& operator=(const FaultServer&) = delete;
  // Wakes a behaviour that waits (Wait returns false) and joins the thread.
  ~FaultServer();

  int Port() const { return listening_.Port(); }
  // "http://127.0.0.1:<port>" followed by path.
  std::string Url(std::string_view path = "/") const;
  int Connections() const { return connections_; }

  // For behaviours. Reads up to the blank line that ends the request head.
  static std::string ReadRequest(int fd);
  // Writes all bytes; false when the peer went away first.
  static bool Write(int fd, std::string_view bytes);
  // Waits until the peer closes the connection; false when the server is
  // stopping first.
  bool WaitForPeerClose(int fd);
  // Closes with a TCP reset instead of an orderly close; fd becomes -1.
  static void Reset(int& fd);
  // Sleeps for the time given; false when the server is stopping.
  bool Wait(std::chrono::milliseconds time);

 private:
  void Serve();

  FaultBehaviour behaviour_;
  LoopbackListener listening_{"FaultServer"};
  std::atomic<int> connections_{0};
  std::atomic<bool> stopping_{false};
  std::thread thread_;
  std::vector<std::thread> connectionThreads_;  // touched by thread_ only
};

}  // namespace tvcheck::testing

#endif  // TVCHECK_TESTS_FAULTS_FAULT_SERVER_H_
