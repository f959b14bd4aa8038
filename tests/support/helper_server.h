// What the helper server programs share: the main() of a program run as
// "PROGRAM FILE [PORT]" that serves answers made from FILE on a loopback port
// until it is killed.
#ifndef TVCHECK_TESTS_SUPPORT_HELPER_SERVER_H_
#define TVCHECK_TESTS_SUPPORT_HELPER_SERVER_H_

#include <functional>
#include <string>
#include <string_view>

namespace tvcheck::testing {

// Serves on 127.0.0.1 (on PORT, or on a free port), answering each request
// with answer(file, request), the whole HTTP response. Prints the port on the
// first line of standard output, then the target of each request before it
// is answered, and serves until it is killed. Before serving, check(file),
// when given, may throw to refuse the file. Returns 2 after a usage line
// naming fileArg on wrong arguments, 1 when check throws or it cannot listen.
// keepConnections: a connection is kept for the client's next request (each
// on a thread of its own) instead of being closed after one answer.
int ServeFileUntilKilled(
    int argc, char** argv, std::string_view fileArg,
    const std::function<std::string(const char* file,
                                    const std::string& request)>& answer,
    const std::function<void(const char* file)>& check = {},
    bool keepConnections = false);

}  // namespace tvcheck::testing

#endif  // TVCHECK_TESTS_SUPPORT_HELPER_SERVER_H_
