/*
 * Runs a test helper server. After checking the arguments and, optionally, the file, it starts a
 * loopback server whose handler prints each request's path to standard output and answers with the
 * caller's function. It then prints the listening port and parks the main thread forever. With
 * keepConnections each connection gets its own thread and is served for repeated requests;
 * otherwise each connection has one request read and answered.
 */
#include "tests/support/helper_server.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "tests/support/http_message.h"
#include "tests/support/kept_connection.h"
#include "tests/support/loopback_server.h"

namespace tvcheck::testing {

int ServeFileUntilKilled(
    int argc, char** argv, std::string_view fileArg,
    const std::function<std::string(const char* file,
                                    const std::string& request)>& answer,
    const std::function<void(const char* file)>& check, bool keepConnections) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s %.*s [PORT]\n", argv[0],
                 static_cast<int>(fileArg.size()), fileArg.data());
    return 2;
  }
  const char* file = argv[1];
  // atoi gives 0 for a non-numeric port, which is the same as leaving the port out.
  const int port = argc == 3 ? std::atoi(argv[2]) : 0;
  try {
    if (check) check(file);
    // Printed first: a client that has its answer finds its request out.
    const auto reply = [file, &answer](const std::string& request) {
      std::printf("%s\n", RequestPath(request).c_str());
      std::fflush(stdout);
      return answer(file, request);
    };
    const LoopbackServer server(
        argv[0],
        [&reply, keepConnections](LoopbackServer& self, int& fd) {
          if (keepConnections) {
            ServeKeptConnection(self, fd,
                                [&reply](const std::string& request, int) {
                                  return KeptAnswer{KeptAlive(reply(request))};
                                });
            return;
          }
          const std::string request = self.ReadRequest(fd);
          // An empty read gets no answer written back.
          if (!request.empty()) WriteAll(fd, reply(request));
        },
        {.port = port, .threadPerConnection = keepConnections});
    std::printf("%d\n", server.Port());
    std::fflush(stdout);
    // The server answers on its own thread; this one waits for the kill.
    for (;;) pause();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
}

}  // namespace tvcheck::testing
