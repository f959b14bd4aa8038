/*
 * Builds raw HTTP responses as strings and cuts recorded request bytes into request line, header
 * block, header lines, header values, target path and body. All parsing splits on "\r\n" and on
 * the first "\r\n\r\n", so a request whose blank line never arrived counts as all head and no
 * body. Header names are compared with ASCII case folding.
 */
#include "tests/support/http_message.h"

#include <algorithm>
#include <cctype>

namespace tvcheck::testing {
namespace {

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // The cast to unsigned char keeps bytes above 0x7F, such as UTF-8 text, out of the
           // negative range that tolower is undefined for.
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::string_view TrimSpaces(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
    text.remove_suffix(1);
  return text;
}

}  // namespace

std::string HttpResponse(std::string_view body,
                         const std::vector<std::string>& headerLines,
                         std::string_view statusLine) {
  // A prefix test with the colon inside name: "content-length: 3" matches "Content-Length:", while
  // a line shorter than name gives a shorter substring and fails the size check.
  auto has = [&](std::string_view name) {
    return std::any_of(headerLines.begin(), headerLines.end(),
                       [&](const std::string& line) {
                         return EqualsNoCase(line.substr(0, name.size()), name);
                       });
  };
  std::string response(statusLine);
  response += "\r\n";
  for (const std::string& line : headerLines) response += line + "\r\n";
  // A Transfer-Encoding line also suppresses the computed length, so a caller-built chunked
  // response is left as given.
  if (!has("Content-Length:") && !has("Transfer-Encoding:")) {
    response += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  }
  if (!has("Connection:")) response += "Connection: close\r\n";
  response += "\r\n";
  response += body;
  return response;
}

std::string RequestHead(std::string_view request) {
  // Without a blank line, find gives npos and the whole request is returned.
  return std::string(request.substr(0, request.find("\r\n\r\n")));
}

std::string RequestLine(std::string_view request) {
  return std::string(request.substr(0, request.find("\r\n")));
}

std::string RequestBody(std::string_view request) {
  std::size_t end = request.find("\r\n\r\n");
  return end == std::string_view::npos ? std::string()
                                       : std::string(request.substr(end + 4));
}

std::vector<std::string> RequestHeaderLines(std::string_view request) {
  std::string head = RequestHead(request);
  std::vector<std::string> lines;
  // Starting after the first "\r\n" skips the request line, and the last line runs to the end of
  // head: "GET / HTTP/1.1\r\nHost: a\r\nX: b" gives "Host: a" and "X: b", and a head with no
  // "\r\n" gives no lines.
  std::size_t start = head.find("\r\n");
  while (start != std::string::npos) {
    start += 2;
    std::size_t end = head.find("\r\n", start);
    lines.push_back(head.substr(
        start, end == std::string::npos ? std::string::npos : end - start));
    start = end;
  }
  return lines;
}

std::string RequestHeader(std::string_view request, std::string_view name) {
  for (const std::string& line : RequestHeaderLines(request)) {
    std::size_t colon = line.find(':');
    // Both the name and the value are trimmed of spaces and tabs, and the first matching line
    // wins.
    if (colon != std::string::npos &&
        EqualsNoCase(TrimSpaces(std::string_view(line).substr(0, colon)),
                     name)) {
      return std::string(TrimSpaces(std::string_view(line).substr(colon + 1)));
    }
  }
  // An empty value and a missing header both give "".
  return "";
}

std::string RequestPath(std::string_view request) {
  const std::string line = RequestLine(request);
  const std::size_t start = line.find(' ');
  if (start == std::string::npos) return "";
  // Takes the text between the first two spaces, "GET /s?wd=x HTTP/1.1" giving "/s?wd=x"; with no
  // second space the rest of the line is the target.
  const std::size_t end = line.find(' ', start + 1);
  return line.substr(start + 1, end == std::string::npos ? std::string::npos
                                                         : end - start - 1);
}

}  // namespace tvcheck::testing
