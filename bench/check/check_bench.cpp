// The whole check over a 1 MiB results page served as UTF-8 (declared by a
// charset in the page's head) from a loopback server.
//   check_vs_raw_get/ours: CheckCommand with a view that records the labels
//     and the message instead of drawing them: request, fetch, UTF-8 to GBK,
//     card cut, regex, labels.
//   check_vs_raw_get/ref: reference, the least any program must do for the
//     same answer: a bare libcurl GET of the same page into a buffer
//     reserved from Content-Length, then one ICU ucnv_convert of the body
//     from UTF-8 to GBK ("windows-936-2000").
#include <benchmark/benchmark.h>
#include <unicode/ucnv.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/raw_get.h"
#include "bench/support/results_page.h"
#include "check/check_command.h"
#include "check/title_result.h"
#include "tests/support/page_server.h"
#include "text/code_page.h"

namespace tvcheck::bench {
namespace {

constexpr std::size_t kPageBytes = std::size_t{1} << 20;

[[noreturn]] void Abort(const char* what) {
  std::fprintf(stderr, "check_bench: %s\n", what);
  std::abort();
}

struct Service {
  Service()
      : page(MakeResultsPage(kPageBytes, true)),
        server(page, "text/html"),
        prefix(SearchAddressPrefix(server.HostAndPort())) {}
  std::string page;
  testing::PageServer server;
  std::string prefix;
};

const Service& TheService() {
  static const Service service;
  return service;
}

void BM_CheckOurs(benchmark::State& state) {
  const Service& service = TheService();
  TitleResult result;
  for (auto _ : state) {
    MemoryView view("电视剧");
    result = view.Result(CheckCommand(view, service.prefix));
    benchmark::DoNotOptimize(result.episode.data());
  }
  if (result.status != "更新至：" || result.episode != "第12集" ||
      result.message) {
    state.SkipWithError("the check did not read the card");
  }
}

void BM_CheckRef(benchmark::State& state) {
  const Service& service = TheService();
  const std::string url = service.prefix + "%E7%94%B5%E8%A7%86%E5%89%A7";
  std::size_t gbkSize = 0;
  for (auto _ : state) {
    const std::string page = RawGet(url);
    // GBK never needs more bytes than UTF-8 for the same characters.
    std::string gbk(page.size(), '\0');
    UErrorCode status = U_ZERO_ERROR;
    const int32_t written =
        ucnv_convert("windows-936-2000", "UTF-8", gbk.data(),
                     static_cast<int32_t>(gbk.size()), page.data(),
                     static_cast<int32_t>(page.size()), &status);
    if (U_FAILURE(status)) Abort("ucnv_convert failed");
    gbk.resize(static_cast<std::size_t>(written));
    gbkSize = gbk.size();
    benchmark::DoNotOptimize(gbk.data());
  }
  if (gbkSize != FromUtf8(service.page).size()) {
    state.SkipWithError("the page did not arrive whole");
  }
}

BENCHMARK(BM_CheckOurs)
    ->Name("check_vs_raw_get/ours")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CheckRef)
    ->Name("check_vs_raw_get/ref")
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tvcheck::bench
