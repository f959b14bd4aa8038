#include "tests/support/scripted_server.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace tvcheck::testing {
namespace {

// A peer that sends nothing for this long is dropped, so that a broken
// client cannot hang a test run.
constexpr int kReadTimeoutMs = 10000;

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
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

std::size_t ContentLength(std::string_view head) {
  for (const std::string& line : RequestHeaderLines(head)) {
    std::size_t colon = line.find(':');
    if (colon != std::string::npos &&
        EqualsNoCase(TrimSpaces(std::string_view(line).substr(0, colon)),
                     "Content-Length")) {
      return std::strtoul(line.c_str() + colon + 1, nullptr, 10);
    }
  }
  return 0;
}

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

ScriptedServer::ScriptedServer(std::vector<std::string> responses,
                               ScriptedServerOptions options)
    : responses_(std::move(responses)), options_(options) {
  thread_ = std::thread([this] { Serve(); });
}

ScriptedServer::~ScriptedServer() {
  stopping_ = true;
  listening_.Wake();
  thread_.join();
}

std::string ScriptedServer::Url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(Port()) + std::string(path);
}

void ScriptedServer::SetResponses(std::vector<std::string> responses) {
  std::lock_guard lock(mutex_);
  responses_ = std::move(responses);
  answered_ = 0;
}

std::vector<std::string> ScriptedServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

int ScriptedServer::RequestCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(requests_.size());
}

void ScriptedServer::Serve() {
  while (!stopping_) {
    pollfd fds[2] = {{listening_.Fd(), POLLIN, 0},
                     {listening_.WakeFd(), POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents != 0) return;
    int connection = accept4(listening_.Fd(), nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    Answer(connection);
    close(connection);
  }
}

void ScriptedServer::Answer(int connection) {
  // Read the head, then as much body as Content-Length announces.
  std::string request;
  std::size_t wanted = std::string::npos;
  char buffer[65536];
  while (wanted == std::string::npos || request.size() < wanted) {
    pollfd fds[2] = {{connection, POLLIN, 0}, {listening_.WakeFd(), POLLIN, 0}};
    if (poll(fds, 2, kReadTimeoutMs) <= 0 || fds[1].revents != 0) break;
    ssize_t n = recv(connection, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    request.append(buffer, static_cast<std::size_t>(n));
    std::size_t end = request.find("\r\n\r\n");
    if (wanted == std::string::npos && end != std::string::npos) {
      wanted =
          end + 4 + ContentLength(std::string_view(request).substr(0, end));
    }
  }
  if (request.empty()) return;  // a probe or an abandoned connection

  const std::string* response = nullptr;
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(std::move(request));
    if (answered_ < responses_.size()) {
      response = &responses_[answered_++];
    } else if (options_.repeatLast && !responses_.empty()) {
      response = &responses_.back();
    }
  }
  if (response != nullptr) WriteAll(connection, *response);
  if (options_.holdOpen.count() > 0) {
    pollfd wake = {listening_.WakeFd(), POLLIN, 0};
    poll(&wake, 1, static_cast<int>(options_.holdOpen.count()));
  }
  shutdown(connection, SHUT_WR);
}

std::string HttpResponse(std::string_view body,
                         const std::vector<std::string>& headerLines,
                         std::string_view statusLine) {
  auto has = [&](std::string_view name) {
    return std::any_of(headerLines.begin(), headerLines.end(),
                       [&](const std::string& line) {
                         return EqualsNoCase(line.substr(0, name.size()), name);
                       });
  };
  std::string response(statusLine);
  response += "\r\n";
  for (const std::string& line : headerLines) response += line + "\r\n";
  if (!has("Content-Length:") && !has("Transfer-Encoding:")) {
    response += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  }
  if (!has("Connection:")) response += "Connection: close\r\n";
  response += "\r\n";
  response += body;
  return response;
}

std::string RequestHead(std::string_view request) {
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
    if (colon != std::string::npos &&
        EqualsNoCase(TrimSpaces(std::string_view(line).substr(0, colon)),
                     name)) {
      return std::string(TrimSpaces(std::string_view(line).substr(colon + 1)));
    }
  }
  return "";
}

}  // namespace tvcheck::testing
