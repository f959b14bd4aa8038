// Finding the series card's start marker in a results page without regard
// to case, as the check does, against the reference: glibc's memmem looking
// for the same marker byte for byte in the same page. The case-insensitive
// character-walk search should cost at most about twice the plain byte
// search.
#include <benchmark/benchmark.h>
#include <string.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "text/text.h"

namespace tvcheck {
namespace {

constexpr std::string_view kCardStart =
    ".op-zx-new-tvideo-poster,.op-zx-new-tvideo-poster img{height:161px;}";

// About 1 MiB of a results page: HTML and CSS in ASCII with GBK text in
// between, some stretches that begin like the marker, and the marker itself
// 4 KiB before the end.
const std::string& Page() {
  static const std::string page = [] {
    // 更新至第36集已完结电视剧在线观看高清全集
    const std::string gbk =
        "\xB8\xFC\xD0\xC2\xD6\xC1\xB5\xDA"
        "36\xBC\xAF\xD2\xD1\xCD\xEA\xBD\xE1\xB5\xE7\xCA\xD3\xBE\xE7\xD4\xDA"
        "\xCF\xDF\xB9\xDB\xBF\xB4\xB8\xDF\xC7\xE5\xC8\xAB\xBC\xAF";
    constexpr std::size_t kSize = 1 << 20;
    std::string text;
    text.reserve(kSize + 512);
    unsigned seed = 12345;
    for (int block = 0; text.size() < kSize - 4096; ++block) {
      seed = seed * 1103515245u + 12345u;
      text += "<div class=\"result c-container\" id=\"";
      text += std::to_string(block);
      text +=
          "\" srcid=\"1599\" tpl=\"se_com_default\"><h3 class=\"t\">"
          "<a href=\"http://www.baidu.com/link?url=";
      text += std::to_string(seed);
      text += "\" target=\"_blank\">";
      text += gbk.substr(0, 8 + 2 * (seed % 14));
      text += "</a></h3><div class=\"c-abstract\">";
      text += gbk;
      text += " Episode ";
      text += std::to_string(seed % 100);
      text +=
          "</div><style>.OP-ZX-NEW-TVIDEO-TITLE{font-size:13px;}"
          ".c-span-last{margin-right:0}</style></div>\n";
    }
    text += "<style>";
    text += kCardStart;
    text += "</style><div class=\"op-zx-new-tvideo\">";
    while (text.size() < kSize) text += gbk + "<span>abc</span>";
    return text;
  }();
  return page;
}

void BM_Ours(benchmark::State& state) {
  const std::string& page = Page();
  for (auto _ : state) {
    int position = FindText(page, kCardStart, std::nullopt, true);
    benchmark::DoNotOptimize(position);
  }
}

void BM_Ref(benchmark::State& state) {
  const std::string& page = Page();
  for (auto _ : state) {
    const void* hit =
        memmem(page.data(), page.size(), kCardStart.data(), kCardStart.size());
    benchmark::DoNotOptimize(hit);
  }
}

// Both must find the same marker, or the comparison means nothing.
[[maybe_unused]] const bool kSameResult = [] {
  const std::string& page = Page();
  const void* hit =
      memmem(page.data(), page.size(), kCardStart.data(), kCardStart.size());
  const int expected =
      hit == nullptr
          ? -1
          : static_cast<int>(static_cast<const char*>(hit) - page.data() + 1);
  const int found = FindText(page, kCardStart, std::nullopt, true);
  if (expected < 0 || found != expected) {
    std::fprintf(stderr, "findtext_bench: FindText gave %d, memmem %d\n", found,
                 expected);
    std::abort();
  }
  return true;
}();

BENCHMARK(BM_Ours)->Name("findtext_nocase_vs_memmem/ours");
BENCHMARK(BM_Ref)->Name("findtext_nocase_vs_memmem/ref");

}  // namespace
}  // namespace tvcheck
