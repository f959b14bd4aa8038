// The loopback HTTP server core that every raw-socket test and benchmark
// server is built on: listens on 127.0.0.1, accepts on a thread of its own
// and hands each connection to a behaviour, which reads the request (the
// server records it) and answers as it likes. Free of GoogleTest so that
// benchmarks and helper programs may link it.
#ifndef TVCHECK_TESTS_SUPPORT_LOOPBACK_SERVER_H_
#define TVCHECK_TESTS_SUPPORT_LOOPBACK_SERVER_H_

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tvcheck::testing {

struct LoopbackServerOptions {
  // 0: a free port the system picks. Otherwise that port: while another
  // process holds it, binding is tried again for up to portWait.
  int port = 0;
  std::chrono::milliseconds portWait{0};
  // false: one connection at a time, in arrival order, on the server's
  // thread. true: each connection on a thread of its own, so that a
  // behaviour still busy with an earlier client does not hold up the next.
  bool threadPerConnection = false;
};

class LoopbackServer {
 public:
  // What the server does with one accepted connection (fd). The connection
  // is closed after it returns unless it set fd to -1 (see ResetConnection).
  using Behaviour = std::function<void(LoopbackServer& server, int& fd)>;

  // Throws std::runtime_error naming owner when it cannot listen.
  LoopbackServer(std::string_view owner, Behaviour behaviour,
                 LoopbackServerOptions options = {});
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;
  // Stops accepting, wakes behaviours that wait and joins every thread.
  ~LoopbackServer();

  int Port() const { return port_; }
  // "127.0.0.1:<port>".
  std::string HostAndPort() const;
  // "http://127.0.0.1:<port>" followed by path.
  std::string Url(std::string_view path = "/") const;
  int Connections() const { return connections_; }

  // Raw bytes of every request read so far (request line, header lines,
  // blank line and the Content-Length body), in the order read.
  std::vector<std::string> Requests() const;
  int RequestCount() const;
  // The request target of each recorded request ("/s?wd=x").
  std::vector<std::string> RequestPaths() const;

  // For behaviours. Reads one request as ReadHttpRequest does, giving up
  // when the server stops, and records it unless nothing arrived.
  std::string ReadRequest(int fd);
  // Waits until the peer closes the connection; false when the server is
  // stopping first.
  bool WaitForPeerClose(int fd);
  // Sleeps for the time given; false when the server is stopping.
  bool Wait(std::chrono::milliseconds time);

 private:
  void Serve();
  void Handle(int fd);

  Behaviour behaviour_;
  LoopbackServerOptions options_;
  int listener_ = -1;
  int port_ = 0;
  // A byte in this pipe wakes every poll() of the server's threads when the
  // server stops.
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
  std::atomic<int> connections_{0};
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  std::vector<std::thread> connectionThreads_;  // touched by thread_ only
  std::thread thread_;
};

// A loopback port below the ephemeral range that was free a moment ago: for
// a peer that binds it right after, or for a client to find nothing
// listening there. Throws std::runtime_error when there is none.
int FreeLoopbackPort();

// Reads the request head up to its blank line, then as much body as its
// Content-Length announces. Gives up, with what arrived, when the peer
// closes, sends nothing for ten seconds (so that a broken client cannot hang
// a run) or wakeFd (when given) becomes readable.
std::string ReadHttpRequest(int fd, int wakeFd = -1);
// Writes all bytes; false when the peer went away first.
bool WriteAll(int fd, std::string_view bytes);
// Closes with a TCP reset instead of an orderly close; fd becomes -1.
void ResetConnection(int& fd);

}  // namespace tvcheck::testing

#endif  // TVCHECK_TESTS_SUPPORT_LOOPBACK_SERVER_H_
