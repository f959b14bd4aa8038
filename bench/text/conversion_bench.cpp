// Code-page conversion and card extraction over a 1 MiB results page.
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/support/results_page.h"
#include "text/code_page.h"
#include "text/text_between.h"

namespace tvcheck::bench {
namespace {

// 1048576 bytes, the size passed to MakeResultsPage for both encodings.
constexpr std::size_t kPageBytes = 1 << 20;

// Built on first use and shared by every benchmark in this binary, so generation is never timed.
const std::string& Utf8Page() {
  static const std::string page = MakeResultsPage(kPageBytes, true);
  return page;
}

// The same page as Utf8Page, run through FromUtf8.
const std::string& GbkPage() {
  static const std::string page = MakeResultsPage(kPageBytes, false);
  return page;
}

[[noreturn]] void Abort(const char* what) {
  std::fprintf(stderr, "conversion_bench: %s\n", what);
  std::abort();
}

// Reference: glibc iconv UTF-8 -> GBK into a fresh buffer, as a routine that
// returns a new value has to.
std::string IconvToGbk(iconv_t cd, const std::string& utf8) {
  // Sized as the input, which is enough here because ASCII stays 1 byte and each Chinese character
  // shrinks from 3 bytes to 2.
  std::string out(utf8.size(), '\0');
  // Null arguments reset the descriptor's shift state, so each call starts clean.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  // iconv takes char** for its input, but it reads those bytes and does not write them.
  char* in = const_cast<char*>(utf8.data());
  std::size_t inLeft = utf8.size();
  char* target = out.data();
  std::size_t outLeft = out.size();
  // A return of (size_t)-1 covers an invalid sequence, a truncated one, or a full output buffer;
  // each of these aborts.
  if (iconv(cd, &in, &inLeft, &target, &outLeft) == static_cast<size_t>(-1)) {
    Abort("iconv failed on the page");
  }
  // outLeft is the unused tail of the buffer, trimmed off.
  out.resize(out.size() - outLeft);
  return out;
}

void BM_Utf8ToAnsiOurs(benchmark::State& state) {
  const Bytes page(Utf8Page());
  // Checked once before timing, so a wrong conversion stops the binary instead of reporting a
  // speed.
  if (Utf8ToAnsi(page).data != GbkPage()) Abort("Utf8ToAnsi differs");
  for (auto _ : state) {
    Bytes gbk = Utf8ToAnsi(page);
    benchmark::DoNotOptimize(gbk.data.data());
  }
  // Throughput is counted in UTF-8 input bytes.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(page.data.size()));
}

void BM_Utf8ToAnsiRef(benchmark::State& state) {
  const std::string& page = Utf8Page();
  // Opened once, outside the loop, so only the conversion is timed.
  iconv_t cd = iconv_open("GBK", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) Abort("no iconv UTF-8 -> GBK");
  if (IconvToGbk(cd, page) != Utf8ToAnsi(Bytes(page)).data) {
    Abort("iconv and Utf8ToAnsi differ");
  }
  for (auto _ : state) {
    std::string gbk = IconvToGbk(cd, page);
    benchmark::DoNotOptimize(gbk.data());
  }
  iconv_close(cd);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(page.size()));
}

BENCHMARK(BM_Utf8ToAnsiOurs)->Name("utf8toansi_vs_iconv/ours");
BENCHMARK(BM_Utf8ToAnsiRef)->Name("utf8toansi_vs_iconv/ref");

void BM_TextBetweenCardOurs(benchmark::State& state) {
  const std::string& page = GbkPage();
  // The markers are ASCII, so they have the same bytes in the GBK page.
  if (TextBetween(page, kCardStartMarker, kCardEndMarker).empty()) {
    Abort("no card in the page");
  }
  for (auto _ : state) {
    Text card = TextBetween(page, kCardStartMarker, kCardEndMarker);
    benchmark::DoNotOptimize(card.data());
  }
}

// Reference: glibc memmem for the start marker, then for the end marker
// after it (case-sensitive), and a copy of the piece between them.
std::string MemmemBetween(const std::string& page) {
  const char* begin = page.data();
  const char* end = begin + page.size();
  const auto* start = static_cast<const char*>(memmem(
      begin, page.size(), kCardStartMarker.data(), kCardStartMarker.size()));
  if (start == nullptr) return std::string();
  // The end marker is searched only after the start marker. Both markers are left out of the
  // piece, and if either is absent the result is empty.
  start += kCardStartMarker.size();
  const auto* stop = static_cast<const char*>(
      memmem(start, static_cast<std::size_t>(end - start),
             kCardEndMarker.data(), kCardEndMarker.size()));
  if (stop == nullptr) return std::string();
  return std::string(start, stop);
}

void BM_TextBetweenCardRef(benchmark::State& state) {
  const std::string& page = GbkPage();
  // Both cuts must be equal before timing, so the two benchmarks measure the same work.
  if (MemmemBetween(page) !=
      TextBetween(page, kCardStartMarker, kCardEndMarker)) {
    Abort("memmem and TextBetween differ");
  }
  for (auto _ : state) {
    std::string card = MemmemBetween(page);
    benchmark::DoNotOptimize(card.data());
  }
}

BENCHMARK(BM_TextBetweenCardOurs)->Name("textbetween_card/ours");
BENCHMARK(BM_TextBetweenCardRef)->Name("textbetween_card/ref");

}  // namespace
}  // namespace tvcheck::bench
