/*
 * Runs one accept loop on its own thread, handing each connection to the behaviour either inline
 * or on a thread of its own, and records every non-empty request under a mutex. Stopping writes
 * one byte to a wake pipe that is never drained, so every poll on it, in accept, reads, waits and
 * peer-close waits, returns at once from then on. The destructor joins the accept thread before
 * the connection threads, because only that thread adds to connectionThreads_. Free functions
 * supply the reading, writing and reset steps that behaviours share.
 */
#include "tests/support/loopback_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "tests/support/http_message.h"

namespace tvcheck::testing {
namespace {

constexpr int kReadTimeoutMs = 10000;

// A listening socket on 127.0.0.1 at options.port (0: any free port).
int Listen(std::string_view owner, const LoopbackServerOptions& options) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd >= 0 && options.port != 0) {
    // A fixed port is taken again right after the previous run let it go.
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(options.port));
  // With portWait 0 the deadline has already passed after the first failed bind, so exactly one
  // attempt is made.
  const auto deadline = std::chrono::steady_clock::now() + options.portWait;
  bool bound = false;
  while (fd >= 0 && !bound) {
    bound =
        bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (bound || std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (!bound || listen(fd, 16) != 0) {
    if (fd >= 0) close(fd);
    throw std::runtime_error(
        std::string(owner) +
        ": cannot listen on 127.0.0.1:" + std::to_string(options.port));
  }
  return fd;
}

int BoundPort(int fd) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  // Reads back the port the system chose when options.port was 0.
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  return ntohs(address.sin_port);
}

}  // namespace

LoopbackServer::LoopbackServer(std::string_view owner, Behaviour behaviour,
                               LoopbackServerOptions options)
    : behaviour_(std::move(behaviour)), options_(options) {
  listener_ = Listen(owner, options_);
  port_ = BoundPort(listener_);
  int wake[2];
  if (pipe2(wake, O_CLOEXEC) != 0) {
    close(listener_);
    throw std::runtime_error(std::string(owner) + ": no wake pipe");
  }
  wakeRead_ = wake[0];
  wakeWrite_ = wake[1];
  // The thread starts last, so Serve sees every member already set; a throw before this point
  // leaves no thread to join.
  thread_ = std::thread([this] { Serve(); });
}

LoopbackServer::~LoopbackServer() {
  // The flag is set before the byte is written, so a Wait that wakes on the byte also sees
  // stopping_.
  stopping_ = true;
  const char byte = 0;
  [[maybe_unused]] const ssize_t ignored = write(wakeWrite_, &byte, 1);
  thread_.join();
  for (std::thread& connection : connectionThreads_) connection.join();
  close(listener_);
  close(wakeRead_);
  close(wakeWrite_);
}

std::string LoopbackServer::HostAndPort() const {
  return "127.0.0.1:" + std::to_string(port_);
}

std::string LoopbackServer::Url(std::string_view path) const {
  return "http://" + HostAndPort() + std::string(path);
}

std::vector<std::string> LoopbackServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

int LoopbackServer::RequestCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(requests_.size());
}

std::vector<std::string> LoopbackServer::RequestPaths() const {
  std::vector<std::string> paths;
  for (const std::string& request : Requests()) {
    paths.push_back(RequestPath(request));
  }
  return paths;
}

void LoopbackServer::Serve() {
  while (!stopping_) {
    pollfd fds[2] = {{listener_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    // A failed poll, for example one cut short by a signal, simply polls again.
    if (poll(fds, 2, -1) < 0) continue;
    // The wake pipe is checked first, so a pending connection is not accepted once stopping has
    // begun.
    if (fds[1].revents != 0) return;
    const int accepted = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (accepted < 0) continue;
    ++connections_;
    if (options_.threadPerConnection) {
      connectionThreads_.emplace_back([this, accepted] { Handle(accepted); });
    } else {
      Handle(accepted);
    }
  }
}

void LoopbackServer::Handle(int fd) {
  behaviour_(*this, fd);
  // The behaviour receives fd by reference, so a ResetConnection inside it sets this copy to -1
  // and prevents a second close.
  if (fd >= 0) close(fd);
}

std::string LoopbackServer::ReadRequest(int fd) {
  std::string request = ReadHttpRequest(fd, wakeRead_);
  if (!request.empty()) {
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
  }
  return request;
}

bool LoopbackServer::WaitForPeerClose(int fd) {
  char buffer[4096];
  while (true) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    // Data from the peer is read and discarded; a recv of zero (orderly close) or an error counts
    // as closed.
    if (poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN) != 0) return false;
    if (recv(fd, buffer, sizeof buffer, 0) <= 0) return true;
  }
}

bool LoopbackServer::Wait(std::chrono::milliseconds time) {
  pollfd wake = {wakeRead_, POLLIN, 0};
  // The wake byte stays in the pipe, so every later Wait returns at once.
  return poll(&wake, 1, static_cast<int>(time.count())) == 0 && !stopping_;
}

int FreeLoopbackPort() {
  // Below the kernel's ephemeral range (32768-60999), where no client socket
  // of a test running alongside can take the port between this check and
  // the peer's bind. Each process starts its walk at a place of its own, so
  // that tests asking at the same moment seldom meet.
  constexpr int kFirst = 20000;
  constexpr int kCount = 32768 - kFirst;
  static std::atomic<int> asked{0};
  // The walk covers all 12768 ports from a start chosen by pid and call count: pid 1000 on its
  // first call starts at 389000 % 12768 = 5960, so it tries port 25960 first.
  const int start = (static_cast<int>(getpid()) * 389 + asked++ * 7) % kCount;
  for (int i = 0; i < kCount; ++i) {
    const int port = kFirst + (start + i) % kCount;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) break;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool free =
        bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    if (free) return port;
  }
  throw std::runtime_error("FreeLoopbackPort: no free port below 32768");
}

std::string ReadHttpRequest(int fd, int wakeFd) {
  std::string request;
  std::size_t wanted = std::string::npos;
  char buffer[65536];
  while (wanted == std::string::npos || request.size() < wanted) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    // A timeout or poll error (result 0 or below) ends the read with whatever has arrived; with no
    // wakeFd only one entry is polled and fds[1].revents stays 0.
    if (poll(fds, wakeFd >= 0 ? 2 : 1, kReadTimeoutMs) <= 0 ||
        fds[1].revents != 0) {
      break;
    }
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    request.append(buffer, static_cast<std::size_t>(n));
    const std::size_t end = request.find("\r\n\r\n");
    if (wanted == std::string::npos && end != std::string::npos) {
      const std::string length = RequestHeader(request, "Content-Length");
      // The target is fixed once, at the first "\r\n\r\n". With the blank line at index 100 and
      // "Content-Length: 5", wanted is 100 + 4 + 5 = 109. A missing header parses as 0, so the
      // request ends at the blank line.
      wanted = end + 4 + std::strtoul(length.c_str(), nullptr, 10);
    }
  }
  return request;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL makes a write to a closed peer fail with an error instead of raising SIGPIPE,
    // and send may accept only part of the bytes, so the loop advances past what was sent.
    const ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void ResetConnection(int& fd) {
  const linger abort = {.l_onoff = 1, .l_linger = 0};
  // A linger time of zero makes close abort the connection with a reset rather than a FIN.
  setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
  close(fd);
  fd = -1;
}

}  // namespace tvcheck::testing
