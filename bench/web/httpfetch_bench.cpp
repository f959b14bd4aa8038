// HttpFetch against a bare libcurl GET of the same page from the same
// loopback server.
//   httpfetch_vs_raw_curl/ours: HttpFetch(url) of a 1 MiB GBK page that
//     declares no UTF-8 (headers, cookie store, scan, text cut included).
//   httpfetch_vs_raw_curl/ref: reference, the least any program must do for
//     the same page: one libcurl easy handle per iteration, GET, the body
//     appended into a buffer reserved from the response's Content-Length.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/support/raw_get.h"
#include "tests/support/page_server.h"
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
  tvcheck::testing::PageServer server;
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

void Ref(benchmark::State& state) {
  const std::string& url = PageUrl();
  for (auto _ : state) {
    const std::string page = tvcheck::bench::RawGet(url);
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
