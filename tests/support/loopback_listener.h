// The listening side of the raw-socket test servers: a socket on 127.0.0.1 at
// a port the system picks, and a pipe whose write end wakes the serving
// thread's poll() when the server stops.
#ifndef TVCHECK_TESTS_SUPPORT_LOOPBACK_LISTENER_H_
#define TVCHECK_TESTS_SUPPORT_LOOPBACK_LISTENER_H_

#include <string_view>

namespace tvcheck::testing {

struct LoopbackListener {
  int listener = -1;
  int port = 0;
  int wakeRead = -1;
  int wakeWrite = -1;
};

// All descriptors close-on-exec. Throws std::runtime_error naming owner when a
// step fails.
LoopbackListener ListenOnLoopback(std::string_view owner);

}  // namespace tvcheck::testing

#endif  // TVCHECK_TESTS_SUPPORT_LOOPBACK_LISTENER_H_
