// The fetcher's scan of a raw header block, over arbitrary blocks: the
// location is the value of the last line holding "Location:", there are no
// cookies without a "Set-Cookie" line, a permanent move is reported only for
// an "HTTP/1.1 301 Moved" status, and the UTF-8 test looks where it must.
// The request-side helpers run over the same bytes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "fuzz/fuzz_input.h"
#include "text/text.h"
#include "text/text_between.h"
#include "web/header_scan.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace tvcheck;
  fuzz::FuzzInput input(data, size);
  const std::string body = input.Part(2048);  // may hold zero bytes
  const std::string block = input.RestText();

  const HeaderScan scan = ScanHeaders(block);
  std::optional<Text> location;
  int cookieLines = 0;
  const TextArray lines = SplitText(block, "\r\n");
  for (const Text& line : lines.Items()) {
    if (FindText(line, "Location:", false) > 0) location = HeaderValue(line);
    if (FindText(line, "Set-Cookie", false) > 0) ++cookieLines;
  }
  FUZZ_CHECK(scan.location == location);
  if (cookieLines == 0) FUZZ_CHECK(scan.newCookies.empty());
  // k items joined by "; " hold at least k - 1 separators.
  int separators = 0;
  for (std::size_t at = scan.newCookies.find("; "); at != std::string::npos;
       at = scan.newCookies.find("; ", at + 1)) {
    ++separators;
  }
  if (cookieLines > 0) FUZZ_CHECK(separators >= cookieLines - 1);
  if (scan.movedPermanently) {
    FUZZ_CHECK(FindText(block, "HTTP/1.1 301 Moved", true) > 0);
  }
  const int status = FindText(block, "HTTP/1.1 ", true);
  if (status > 0 &&
      FindText(block, "301 Moved", status + 9, true) == status + 9) {
    FUZZ_CHECK(scan.movedPermanently);
  }

  // The first "utf-8" of the body must begin at byte 1 to 499.
  const std::size_t mark = body.find("utf-8");
  const bool expectUtf8 = (mark != std::string::npos && mark < 499) ||
                          FindText(block, "utf-8", true) > 0;
  FUZZ_CHECK(BodyCountsAsUtf8(body, block) == expectUtf8);

  // The request side: the agent is the default one without a User-Agent
  // line, and default lines are only ever appended.
  const Text agent = RequestAgent(block);
  if (FindText(block, "User-Agent:", true) == -1) {
    FUZZ_CHECK(agent == kDefaultAgent);
  }
  Text headers = block;
  AppendDefaultHeaderLines(headers, body.substr(0, body.find('\0')), block);
  FUZZ_CHECK(headers.starts_with(block));
  return 0;
}
