// Serving several requests on one connection, as an HTTP/1.1 server that
// keeps its connections does, for the servers that count how a client
// reuses them.
#ifndef TVCHECK_TESTS_SUPPORT_KEPT_CONNECTION_H_
#define TVCHECK_TESTS_SUPPORT_KEPT_CONNECTION_H_

#include <functional>
#include <string>

#include "tests/support/loopback_server.h"

namespace tvcheck::testing {

// The response without its "Connection: close" line (HttpResponse adds
// one), so that the client may send its next request on the same
// connection.
std::string KeptAlive(std::string response);

// What a server does with one request read on a kept connection: writes
// bytes (none: leaves it unanswered), then keeps the connection for the next
// request unless close is set.
struct KeptAnswer {
  std::string bytes;
  bool close = false;
};

// Reads and answers requests on fd until the peer closes it, it stays idle
// for ReadHttpRequest's ten seconds, the server stops or an answer closes
// it. index counts the requests read on this connection, from 0.
void ServeKeptConnection(
    LoopbackServer& server, int fd,
    const std::function<KeptAnswer(const std::string& request, int index)>&
        answer);

}  // namespace tvcheck::testing

#endif  // TVCHECK_TESTS_SUPPORT_KEPT_CONNECTION_H_
