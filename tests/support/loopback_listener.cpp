/*
 * Opens a loopback listening socket on a port the system picks, reads that port back, and creates
 * the wake pipe. The destructor closes all three descriptors.
 */
#include "tests/support/loopback_listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

namespace tvcheck::testing {

LoopbackListener::LoopbackListener(std::string_view owner) {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose; getsockname then fills address with the chosen port.
  address.sin_port = 0;
  socklen_t length = sizeof address;
  int wake[2];
  if (listener_ < 0 ||
      bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      listen(listener_, 16) != 0 ||
      getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) !=
          0 ||
      pipe2(wake, O_CLOEXEC) != 0) {
    // The pipe is the last step, so only the socket can be open when a step fails.
    if (listener_ >= 0) close(listener_);
    throw std::runtime_error(std::string(owner) +
                             ": cannot listen on 127.0.0.1");
  }
  wakeRead_ = wake[0];
  wakeWrite_ = wake[1];
  port_ = ntohs(address.sin_port);
}

LoopbackListener::~LoopbackListener() {
  close(listener_);
  close(wakeRead_);
  close(wakeWrite_);
}

void LoopbackListener::Wake() const {
  const char byte = 0;
  // A failed write is ignored, since any byte already in the pipe keeps WakeFd readable.
  [[maybe_unused]] const ssize_t ignored = write(wakeWrite_, &byte, 1);
}

}  // namespace tvcheck::testing
