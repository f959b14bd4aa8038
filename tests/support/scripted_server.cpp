/*
 * Answers each connection with the next scripted response, using a counter guarded by a mutex so
 * that SetResponses may restart the script from another thread. With the server's default of one
 * connection at a time, the counter follows the order of arrival.
 */
#include "tests/support/scripted_server.h"

#include <sys/socket.h>

namespace tvcheck::testing {

ScriptedServer::ScriptedServer(std::vector<std::string> responses,
                               ScriptedServerOptions options)
    : responses_(std::move(responses)),
      options_(options),
      server_("ScriptedServer",
              [this](LoopbackServer& server, int& fd) { Answer(server, fd); }) {
}

ScriptedServer::~ScriptedServer() = default;

void ScriptedServer::SetResponses(std::vector<std::string> responses) {
  std::lock_guard lock(mutex_);
  responses_ = std::move(responses);
  answered_ = 0;
}

void ScriptedServer::Answer(LoopbackServer& server, int fd) {
  // An empty read does not use up a script entry, so the next real request still gets the next
  // response.
  if (server.ReadRequest(fd).empty()) return;  // a probe or abandoned
  std::string response;
  bool answer = false;
  {
    std::lock_guard lock(mutex_);
    if (answered_ < responses_.size()) {
      response = responses_[answered_++];
      answer = true;
    } else if (options_.repeatLast && !responses_.empty()) {
      response = responses_.back();
      answer = true;
    }
  }
  if (answer) WriteAll(fd, response);
  if (options_.holdOpen.count() > 0) server.Wait(options_.holdOpen);
  // Half-closing the write side sends the client an end of body even when nothing was written;
  // Handle closes the socket afterwards.
  shutdown(fd, SHUT_WR);
}

}  // namespace tvcheck::testing
