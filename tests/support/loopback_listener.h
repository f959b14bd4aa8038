// The listening side of the raw-socket test servers: a socket on 127.0.0.1 at
// a port the system picks, and a pipe that wakes the serving thread's poll()
// when the server stops. All descriptors are close-on-exec and closed with
// the object.
#ifndef TVCHECK_TESTS_SUPPORT_LOOPBACK_LISTENER_H_
#define TVCHECK_TESTS_SUPPORT_LOOPBACK_LISTENER_H_

#include <string_view>

namespace tvcheck::testing {

class LoopbackListener {
 public:
  // Throws std::runtime_error naming owner when a step fails.
  explicit LoopbackListener(std::string_view owner);
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;
  ~LoopbackListener();

  int Fd() const { return listener_; }
  int Port() const { return port_; }
  // Readable once Wake() has been called.
  int WakeFd() const { return wakeRead_; }
  void Wake() const;

 private:
  int listener_ = -1;
  int port_ = 0;
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
};

}  // namespace tvcheck::testing

#endif  // TVCHECK_TESTS_SUPPORT_LOOPBACK_LISTENER_H_
