#include "tests/support/streaming_server.h"

#include <algorithm>
#include <utility>

namespace tvcheck::testing {

StreamingServer::StreamingServer(StreamingServerOptions options)
    : options_(std::move(options)),
      server_("StreamingServer",
              [this](LoopbackServer& server, int& fd) { Answer(server, fd); },
              {.threadPerConnection = true}) {}

void StreamingServer::Answer(LoopbackServer& server, int fd) const {
  server.ReadRequest(fd);
  if (!WriteAll(fd, options_.head + options_.start)) return;
  const std::string step(options_.stepBytes, 'x');
  for (std::size_t sent = 0;
       options_.fillerBytes == 0 || sent < options_.fillerBytes;
       sent += step.size()) {
    const std::size_t size =
        options_.fillerBytes == 0
            ? step.size()
            : std::min(step.size(), options_.fillerBytes - sent);
    if (!WriteAll(fd, std::string_view(step).substr(0, size))) return;
    if (options_.pause.count() > 0 && !server.Wait(options_.pause)) return;
  }
}

}  // namespace tvcheck::testing
