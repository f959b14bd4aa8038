/*
 * Lets a behaviour answer a series of requests on one socket, dropping the close line that
 * HttpResponse adds and looping until a read comes back empty, a write fails or an answer asks to
 * close.
 */
#include "tests/support/kept_connection.h"

#include <string_view>

namespace tvcheck::testing {

std::string KeptAlive(std::string response) {
  constexpr std::string_view kClose = "\r\nConnection: close\r\n";
  const std::size_t headEnd = response.find("\r\n\r\n");
  const std::size_t line = response.find(kClose);
  if (line != std::string::npos && line < headEnd) {
    // Erasing two bytes fewer than the match removes the preceding "\r\n" and the "Connection:
    // close" text, so that line's own "\r\n" now ends the line before it.
    response.erase(line, kClose.size() - 2);
  }
  return response;
}

void ServeKeptConnection(
    LoopbackServer& server, int fd,
    const std::function<KeptAnswer(const std::string& request, int index)>&
        answer) {
  for (int index = 0;; ++index) {
    const std::string request = server.ReadRequest(fd);
    if (request.empty()) return;
    const KeptAnswer reply = answer(request, index);
    // An empty reply writes nothing yet still keeps reading, unless close is set.
    if (!reply.bytes.empty() && !WriteAll(fd, reply.bytes)) return;
    if (reply.close) return;
  }
}

}  // namespace tvcheck::testing
