// HttpFetch against a bare libcurl GET of the same page from the same
// loopback server.
//   httpfetch_vs_raw_curl/ours: HttpFetch(url) of a 1 MiB GBK page that
//     declares no UTF-8 (headers, cookie store, scan, text cut included).
//   httpfetch_vs_raw_curl/ref: reference, the least any program must do for
//     the same page: one libcurl easy handle per iteration, GET, the body
//     appended into a buffer reserved from the response's Content-Length.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <string>

#include "bench/support/page_server.h"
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

constexpr std::size_t kPageSize = std::size_t{1} << 20;

struct Server {
  Server()
      : server(GbkPage(kPageSize), "text/html; charset=gbk"),
        url("http://" + server.HostAndPort() + "/s?wd=x") {}
  tvcheck::bench::PageServer server;
  std::string url;
};

const std::string& PageUrl() {
  static Server server;
  return server.url;
}

void Ours(benchmark::State& state) {
  const std::string& url = PageUrl();
  for (auto _ : state) {
    tvcheck::Text page = tvcheck::HttpFetch(url);
    if (page.size() != kPageSize) state.SkipWithError("short page");
    benchmark::DoNotOptimize(page);
  }
}

struct RawBody {
  CURL* easy = nullptr;
  std::string page;
};

std::size_t Append(char* data, std::size_t size, std::size_t count,
                   void* user) {
  static_cast<RawBody*>(user)->page.append(data, size * count);
  return size * count;
}

// At the blank line that ends the headers, room for the whole body.
std::size_t ReserveFromLength(char* data, std::size_t size, std::size_t count,
                              void* user) {
  auto* body = static_cast<RawBody*>(user);
  if (size * count == 2 && data[0] == '\r') {
    curl_off_t length = -1;
    curl_easy_getinfo(body->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (length > 0) body->page.reserve(static_cast<std::size_t>(length));
  }
  return size * count;
}

void Ref(benchmark::State& state) {
  const std::string& url = PageUrl();
  for (auto _ : state) {
    RawBody body;
    CURL* easy = curl_easy_init();
    body.easy = easy;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Append);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &ReserveFromLength);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &body);
    curl_easy_perform(easy);
    curl_easy_cleanup(easy);
    const std::string& page = body.page;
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
