/*
 * Writes a header block and the body start, then filler cut from a repeated unit in steps with
 * optional pauses, and finally the end bytes when the filler is finite. Each connection runs on
 * its own thread so that one endless stream does not hold up other clients.
 */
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
  const std::string& unit = options_.fillerUnit;
  // Long enough for a step to start anywhere in a unit.
  std::string cycle;
  while (cycle.size() < options_.stepBytes + unit.size()) cycle += unit;
  for (std::size_t sent = 0;
       options_.fillerBytes == 0 || sent < options_.fillerBytes;
       sent += options_.stepBytes) {
    // The last step of a finite filler is cut short: fillerBytes 10 with steps of 4 sends 4, 4,
    // then 2.
    const std::size_t size =
        options_.fillerBytes == 0
            ? options_.stepBytes
            : std::min(options_.stepBytes, options_.fillerBytes - sent);
    const std::string_view step =
        std::string_view(cycle).substr(sent % unit.size(), size);
    if (!WriteAll(fd, step)) return;
    // With no end to the filler, only a failed write or a stopping server leaves this loop.
    if (options_.pause.count() > 0 && !server.Wait(options_.pause)) return;
  }
  WriteAll(fd, options_.end);
}

}  // namespace tvcheck::testing
