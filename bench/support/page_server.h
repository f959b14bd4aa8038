// A loopback HTTP server for benchmarks: answers every connection with the
// same response and closes it, one connection at a time, on its own thread.
#ifndef TVCHECK_BENCH_SUPPORT_PAGE_SERVER_H_
#define TVCHECK_BENCH_SUPPORT_PAGE_SERVER_H_

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

namespace tvcheck::bench {

// Holds one listening socket on loopback and one thread that serves it. The whole response,
// headers and body, is built once in the constructor and sent unchanged to each connection, so
// every client gets the same bytes whatever it asked for.
class PageServer {
 public:
  PageServer(const std::string& body, std::string_view contentType) {
    response_ = "HTTP/1.1 200 OK\r\nContent-Type: ";
    response_ += contentType;
    response_ += "\r\nContent-Length: " + std::to_string(body.size()) +
                 "\r\nConnection: close\r\n\r\n" + body;
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The address is zeroed, so sin_port is 0 and bind picks a free port; getsockname then reads
    // back the port actually chosen.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listener_, 16) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address),
                    &length) != 0) {
      // Any failure of bind, listen or getsockname ends the process, so a server that exists is
      // always listening.
      std::abort();
    }
    port_ = ntohs(address.sin_port);
    // Started last, because Serve reads response_ and listener_, and both are already set here.
    thread_ = std::thread([this] { Serve(); });
  }
  // Setting stopping_ and then shutting the listener down makes a blocked accept4 return with an
  // error, so the loop sees stopping_ and ends. The join comes before close, so the thread never
  // uses a closed descriptor.
  ~PageServer() {
    stopping_ = true;
    shutdown(listener_, SHUT_RDWR);
    thread_.join();
    close(listener_);
  }
  PageServer(const PageServer&) = delete;
  PageServer& operator=(const PageServer&) = delete;

  int Port() const { return port_; }
  // "127.0.0.1:port".
  std::string HostAndPort() const {
    return "127.0.0.1:" + std::to_string(port_);
  }

 private:
  // Reads until the blank line that ends the headers, or until the peer closes or errors; the
  // request itself is ignored. MSG_NOSIGNAL turns a client that hung up early into a send error
  // instead of a SIGPIPE. The response is cut short on any send error.
  void Serve() {
    char buffer[8192];
    while (!stopping_) {
      int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      // A failed accept4 just loops back to check stopping_.
      if (connection < 0) continue;
      std::string request;
      while (request.find("\r\n\r\n") == std::string::npos) {
        ssize_t n = recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        request.append(buffer, static_cast<std::size_t>(n));
      }
      std::size_t sent = 0;
      while (sent < response_.size()) {
        ssize_t n = send(connection, response_.data() + sent,
                         response_.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
      }
      close(connection);
    }
  }

  std::string response_;
  int port_ = 0;
  int listener_ = -1;
  // Atomic because the destructor writes it on one thread and Serve reads it on the other.
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace tvcheck::bench

#endif  // TVCHECK_BENCH_SUPPORT_PAGE_SERVER_H_
