/*
 * A loopback HTTP peer whose accept loop runs on its own thread and hands each accepted socket to
 * the behaviour on a further thread. Behaviours use the static helpers to read the request head,
 * write, or reset, and use Wait and WaitForPeerClose to block. Those two also watch the listening
 * socket's wake descriptor. The destructor sets stopping_ and wakes that descriptor, which ends
 * the accept loop and every such wait.
 */
#include "tests/faults/fault_server.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tvcheck::testing {
namespace {

// A client that sends no request within this time is not waited for.
constexpr int kRequestTimeoutMs = 5000;

}  // namespace

FaultServer::FaultServer(FaultBehaviour behaviour)
    : behaviour_(std::move(behaviour)) {
  thread_ = std::thread([this] { Serve(); });
}

FaultServer::~FaultServer() {
  // Set before the wake so that the loop, once woken, sees it and leaves.
  stopping_ = true;
  listening_.Wake();
  thread_.join();
  // Joined after the accept thread, so no thread is added while these are joined.
  for (std::thread& connection : connectionThreads_) connection.join();
}

std::string FaultServer::Url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(Port()) + std::string(path);
}

void FaultServer::Serve() {
  while (!stopping_) {
    pollfd fds[2] = {{listening_.Fd(), POLLIN, 0},
                     {listening_.WakeFd(), POLLIN, 0}};
    if (poll(fds, 2, -1) <= 0 || (fds[1].revents & POLLIN) != 0) continue;
    const int accepted =
        accept4(listening_.Fd(), nullptr, nullptr, SOCK_CLOEXEC);
    if (accepted < 0) continue;
    ++connections_;
    connectionThreads_.emplace_back([this, accepted] {
      int fd = accepted;
      behaviour_(*this, fd);
      // A behaviour that called Reset left fd at -1, so it is not closed twice.
      if (fd >= 0) close(fd);
    });
  }
}

std::string FaultServer::ReadRequest(int fd) {
  std::string request;
  char buffer[4096];
  // The whole buffer is searched, so a head split across reads is still found; a stall of 5 s or a
  // close returns what arrived.
  while (request.find("\r\n\r\n") == std::string::npos) {
    pollfd pfd = {fd, POLLIN, 0};
    if (poll(&pfd, 1, kRequestTimeoutMs) <= 0) break;
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    request.append(buffer, static_cast<std::size_t>(n));
  }
  return request;
}

bool FaultServer::Write(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a send to a closed peer into a false return instead of SIGPIPE.
    const ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool FaultServer::WaitForPeerClose(int fd) {
  char buffer[4096];
  while (true) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {listening_.WakeFd(), POLLIN, 0}};
    if (poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN) != 0) return false;
    if (recv(fd, buffer, sizeof buffer, 0) <= 0) return true;
  }
}

void FaultServer::Reset(int& fd) {
  const linger abort = {.l_onoff = 1, .l_linger = 0};
  // A zero linger time makes close send a TCP reset.
  setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
  close(fd);
  fd = -1;
}

bool FaultServer::Wait(std::chrono::milliseconds time) {
  pollfd pfd = {listening_.WakeFd(), POLLIN, 0};
  // The wake byte stays in the pipe, so every later Wait returns at once.
  return poll(&pfd, 1, static_cast<int>(time.count())) == 0 && !stopping_;
}

}  // namespace tvcheck::testing
