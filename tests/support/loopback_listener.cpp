#include "tests/support/loopback_listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

namespace tvcheck::testing {

LoopbackListener ListenOnLoopback(std::string_view owner) {
  LoopbackListener result;
  result.listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof address;
  int wake[2];
  if (result.listener < 0 ||
      bind(result.listener, reinterpret_cast<sockaddr*>(&address), length) !=
          0 ||
      listen(result.listener, 16) != 0 ||
      getsockname(result.listener, reinterpret_cast<sockaddr*>(&address),
                  &length) != 0 ||
      pipe2(wake, O_CLOEXEC) != 0) {
    if (result.listener >= 0) close(result.listener);
    throw std::runtime_error(std::string(owner) +
                             ": cannot listen on 127.0.0.1");
  }
  result.wakeRead = wake[0];
  result.wakeWrite = wake[1];
  result.port = ntohs(address.sin_port);
  return result;
}

}  // namespace tvcheck::testing
