// The check command's regex work over a realistic card fragment: the whole
// Create (GBK->UTF-16 conversion, pattern, global run over the fragment) and
// the two sub-match reads.
//
// Reference: the same job in node: the same GBK bytes decoded by
// TextDecoder('gbk') and matched by RegExp.exec with the same pattern and
// flags (JavaScript's irregexp, a JIT), timed by bench/regex/regex_card_node.js
// from scripts/bench.d/regex_node.sh, which prints
// "RATIO regex_card_vs_node <ours/node>". Set TVCHECK_REGEX_FRAGMENT_OUT to a
// file name to have this binary write the fragment there, as the GBK bytes it
// measures.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "regex/regex_object.h"
#include "text/code_page.h"

namespace tvcheck {
namespace {

constexpr char kCheckPattern[] = "small\">(.{3,6})</span><span>(.*?)</span>";
constexpr std::size_t kFragmentBytes = 256 * 1024;

// Mostly ASCII markup with Chinese titles mixed in and many near misses of
// the pattern ("small" class names, spans), the card about 4 KiB before the
// end. Built from a fixed-seed generator so every run sees the same text.
Text BuildFragment() {
  std::uint32_t seed = 12345;
  auto next = [&seed](std::uint32_t range) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % range;
  };
  const char* titles[] = {"电视剧",       "动漫", "综艺",   "第二季",
                          "全集在线观看", "高清", "演员表", "剧情介绍"};
  const char* classes[] = {"small-tip", "op-item", "c-gap-top-small",
                           "smallest", "c-color-gray"};
  int episode = 1;
  auto item = [&]() {
    std::string out = "<li class=\"";
    out += classes[next(5)];
    out += "\"><a href=\"/s?wd=tv&amp;ep=" + std::to_string(episode) +
           "&amp;rsv=" + std::to_string(next(100000)) + "\" title=\"第" +
           std::to_string(episode) + "集\">第" + std::to_string(episode) +
           "集</a><span class=\"" + (next(4) == 0 ? "small" : "c-tip") +
           "\"> " + titles[next(8)] + " </span></li>\n";
    if (next(4) == 0) {
      out += "<div class=\"op-zx-new-tvideo-info\"><span>";
      out += titles[next(8)];
      out += "</span><p>small print, " + std::to_string(next(1000)) +
             " views</p></div>\n";
    }
    ++episode;
    return FromUtf8(out);
  };
  Text fragment;
  while (fragment.size() < kFragmentBytes - 4096) fragment += item();
  fragment += FromUtf8(
      "<div class=\"op-zx-new-tvideo-status\"><span class=\"small\">更新至"
      "</span><span>第36集</span></div>\n");
  while (fragment.size() < kFragmentBytes) fragment += item();
  return fragment;
}

const Text& Fragment() {
  static const Text fragment = [] {
    Text built = BuildFragment();
    if (const char* path = std::getenv("TVCHECK_REGEX_FRAGMENT_OUT")) {
      std::ofstream(path, std::ios::binary) << built;
    }
    return built;
  }();
  return fragment;
}

// One RegexObject serves every iteration, so its compiled pattern is reused
// from the second Create on, as V8 reuses its compiled RegExp for the same
// source and flags on the node side. Everything else (GBK->UTF-16, the run
// over the whole fragment, the sub-match texts) happens in every iteration.
void BM_CheckCommandRegex(benchmark::State& state) {
  const Text& fragment = Fragment();
  RegexObject regex;
  for (auto _ : state) {
    regex.Create(kCheckPattern, fragment);
    Text status = regex.SubmatchText(1, 1);
    Text episode = regex.SubmatchText(1, 2);
    benchmark::DoNotOptimize(status);
    benchmark::DoNotOptimize(episode);
  }
  RegexObject check;
  check.Create(kCheckPattern, fragment);
  if (check.SubmatchText(1, 1) != FromUtf8("更新至") ||
      check.SubmatchText(1, 2) != FromUtf8("第36集")) {
    state.SkipWithError("the card was not found");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(fragment.size()));
}
BENCHMARK(BM_CheckCommandRegex)
    ->Name("regex_card_vs_node/ours")
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tvcheck
