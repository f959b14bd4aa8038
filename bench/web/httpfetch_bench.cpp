// HttpFetch against a bare libcurl GET of the same page from the same
// loopback server.
//   httpfetch_vs_raw_curl/ours: HttpFetch(url) of a 1 MiB GBK page that
//     declares no UTF-8 (headers, cookie store, scan, text cut included).
//   httpfetch_vs_raw_curl/ref: reference, one libcurl easy handle per
//     iteration, GET, a write callback appending to a std::string.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include "web/http_fetch.h"

namespace {

// A page of GBK text and markup, without any "utf-8" and without zero bytes.
std::string GbkPage(std::size_t size) {
  // 电视剧 更新至第12集 in GBK, inside some markup.
  const std::string piece =
      "<div class=\"c\"><span>\xB5\xE7\xCA\xD3\xBE\xE7</span>"
      "<span>\xB8\xFC\xD0\xC2\xD6\xC1\xB5\xDA"
      "12\xBC\xAF</span></div>\n";
  std::string page;
  page.reserve(size + piece.size());
  while (page.size() < size) page += piece;
  page.resize(size);
  return page;
}

// Answers every connection with the same response and closes it; one
// connection at a time.
class PageServer {
 public:
  explicit PageServer(const std::string& body) {
    response_ =
        "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=gbk\r\n"
        "Content-Length: " +
        std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listener_, 16) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address),
                    &length) != 0) {
      std::abort();
    }
    url_ = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) +
           "/s?wd=x";
    thread_ = std::thread([this] { Serve(); });
  }
  ~PageServer() {
    stopping_ = true;
    shutdown(listener_, SHUT_RDWR);
    thread_.join();
    close(listener_);
  }
  const std::string& Url() const { return url_; }

 private:
  void Serve() {
    char buffer[8192];
    while (!stopping_) {
      int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) continue;
      std::string request;
      while (request.find("\r\n\r\n") == std::string::npos) {
        ssize_t n = recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        request.append(buffer, static_cast<std::size_t>(n));
      }
      std::size_t sent = 0;
      while (sent < response_.size()) {
        ssize_t n = send(connection, response_.data() + sent,
                         response_.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
      }
      close(connection);
    }
  }

  std::string response_;
  std::string url_;
  int listener_ = -1;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

constexpr std::size_t kPageSize = std::size_t{1} << 20;

PageServer& Server() {
  static PageServer server(GbkPage(kPageSize));
  return server;
}

void Ours(benchmark::State& state) {
  const std::string url = Server().Url();
  for (auto _ : state) {
    tvcheck::Text page = tvcheck::HttpFetch(url);
    if (page.size() != kPageSize) state.SkipWithError("short page");
    benchmark::DoNotOptimize(page);
  }
}

std::size_t Append(char* data, std::size_t size, std::size_t count,
                   void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

void Ref(benchmark::State& state) {
  const std::string url = Server().Url();
  for (auto _ : state) {
    std::string page;
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Append);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &page);
    curl_easy_perform(easy);
    curl_easy_cleanup(easy);
    if (page.size() != kPageSize) state.SkipWithError("short page");
    benchmark::DoNotOptimize(page);
  }
}

BENCHMARK(Ours)
    ->Name("httpfetch_vs_raw_curl/ours")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(Ref)
    ->Name("httpfetch_vs_raw_curl/ref")
    ->Unit(benchmark::kMicrosecond);

}  // namespace
