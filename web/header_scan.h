// The fetcher's rules for header texts, as pure functions: the agent and the
// default lines of a request, the scan of a response's raw header block, the
// wait a response asks for, and the test for a UTF-8 body.
#ifndef TVCHECK_WEB_HEADER_SCAN_H_
#define TVCHECK_WEB_HEADER_SCAN_H_

#include <chrono>
#include <optional>
#include <string_view>

#include "text/text.h"

namespace tvcheck {

inline constexpr std::string_view kDefaultAgent =
    "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1; QOVIX; .NET CLR "
    "2.0.50727; .NET CLR 3.0.04506.648; .NET CLR 3.5.21022)";

// The agent for a request with these extra header lines: the default agent
// when they hold no "User-Agent:" (any case); else that line's value, or,
// when it is empty or the line is the last one, everything after the first
// colon of the whole text, trimmed.
Text RequestAgent(std::string_view headers);

// Appends the default lines that headers lacks (names tested in exact case):
// Referer (the url itself), Accept, Accept-Language, Content-Type, then a
// Cookie line when cookies is not empty. Lines are joined by "\r\n".
void AppendDefaultHeaderLines(Text& headers, std::string_view url,
                              std::string_view cookies);

struct HeaderScan {
  // Value of the last line holding "Location:" (Content-Location counts).
  std::optional<Text> location;
  // One item per "Set-Cookie" line, "name=value" up to its first ";"
  // (empty without one), joined by "; ".
  Text newCookies;
  // The status line is "HTTP/1.1 301 ... Moved...".
  bool movedPermanently = false;
};

// Scans a raw header block: lines separated by "\r\n".
HeaderScan ScanHeaders(std::string_view rawHeaders);

// The wait a raw header block's first Retry-After line (name in any case)
// asks for, counted from now: its value as delta-seconds, or an HTTP date
// (any of the three forms HTTP allows) less now, 0 when the date is past.
// None without such a line, or when its value is neither.
std::optional<std::chrono::seconds> RetryAfter(
    std::string_view rawHeaders, std::chrono::system_clock::time_point now);

// A body counts as UTF-8 when "utf-8" (lower case, exact bytes) first occurs
// in it at byte 1 to 499, or when the header block holds "utf-8" in any case.
bool BodyCountsAsUtf8(std::string_view body, std::string_view rawHeaders);

}  // namespace tvcheck

#endif  // TVCHECK_WEB_HEADER_SCAN_H_
