/*
 * Serves one prebuilt response, held in a shared pointer that SetPage swaps under a mutex. Each
 * answer reads the request, may pause for delay_, then writes the response copied out under the
 * lock. The members are declared so that delay_ is set before server_ starts its thread.
 */
#include "tests/support/page_server.h"

#include "tests/support/http_message.h"

namespace tvcheck::testing {

PageServer::PageServer(std::string_view body, std::string_view contentType,
                       PageServerOptions options)
    : delay_(options.delay),
      server_("PageServer",
              [this](LoopbackServer& server, int& fd) { Answer(server, fd); },
              {.port = options.port, .portWait = options.portWait}) {
  SetPage(body, contentType);
}

void PageServer::SetPage(std::string_view body, std::string_view contentType,
                         std::string_view statusLine) {
  // The response is built outside the lock, so the lock covers only the pointer swap.
  auto response = std::make_shared<const std::string>(HttpResponse(
      body, {"Content-Type: " + std::string(contentType)}, statusLine));
  std::lock_guard lock(mutex_);
  response_ = std::move(response);
}

void PageServer::Answer(LoopbackServer& server, int fd) {
  server.ReadRequest(fd);
  // When the server stops during the delay, the connection closes unanswered.
  if (delay_.count() > 0 && !server.Wait(delay_)) return;
  std::shared_ptr<const std::string> response;
  {
    std::lock_guard lock(mutex_);
    response = response_;
  }
  // A connection that arrives before the constructor's SetPage has stored a page gets no bytes.
  if (response != nullptr) WriteAll(fd, *response);
}

}  // namespace tvcheck::testing
