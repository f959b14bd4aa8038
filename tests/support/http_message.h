// Building raw HTTP responses and taking recorded requests apart, for the
// loopback servers and the tests that read what they recorded.
#ifndef TVCHECK_TESTS_SUPPORT_HTTP_MESSAGE_H_
#define TVCHECK_TESTS_SUPPORT_HTTP_MESSAGE_H_

#include <string>
#include <string_view>
#include <vector>

namespace tvcheck::testing {

// A complete response: the status line, the given header lines, then
// "Content-Length" and "Connection: close" unless the given lines hold them,
// a blank line and the body. Lines are given without "\r\n".
std::string HttpResponse(std::string_view body,
                         const std::vector<std::string>& headerLines = {},
                         std::string_view statusLine = "HTTP/1.1 200 OK");

// The header block of a recorded request (up to its blank line, excluded),
// and the value of the first header line with the name (case ignored), or
// "" when there is none.
std::string RequestHead(std::string_view request);
std::string RequestLine(std::string_view request);
std::string RequestBody(std::string_view request);
std::string RequestHeader(std::string_view request, std::string_view name);
// Header lines of a recorded request after the request line, in order.
std::vector<std::string> RequestHeaderLines(std::string_view request);
// The request target of the request line ("/s?wd=x"), or "" when the line
// has none.
std::string RequestPath(std::string_view request);

}  // namespace tvcheck::testing

#endif  // TVCHECK_TESTS_SUPPORT_HTTP_MESSAGE_H_
