// A loopback search service for the memory benchmark: answers every request
// with the same 1 MiB results page, as UTF-8 the way the real service sends
// it. Prints its port, then serves until it is killed.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "bench/support/results_page.h"
#include "tests/support/page_server.h"

int main() {
  const tvcheck::testing::PageServer server(
      tvcheck::bench::MakeResultsPage(1 << 20, true),
      "text/html;charset=utf-8");
  std::printf("%d\n", server.Port());
  std::fflush(stdout);
  // The server answers on its own thread; this one waits for the kill.
  for (;;) pause();
}
