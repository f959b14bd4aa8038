#include "web/header_scan.h"

#include <algorithm>

#include "text/text_between.h"

namespace tvcheck {
namespace {

// "utf-8" counts in the body only when it begins at byte 1 to this.
constexpr int kUtf8MarkLastStart = 499;

}  // namespace

Text RequestAgent(std::string_view headers) {
  if (FindText(headers, "User-Agent:", true) < 1) return Text(kDefaultAgent);
  Text agent = TrimBoth(TextBetween(headers, "User-Agent:", "\r\n"));
  if (agent.empty()) agent = HeaderValue(headers);
  return agent;
}

void AppendDefaultHeaderLines(Text& headers, std::string_view url,
                              std::string_view cookies) {
  if (FindText(headers, "Referer:", false) < 1) {
    headers += headers.empty() ? JoinText("Referer: ", url)
                               : JoinText("\r\nReferer: ", url);
  }
  if (FindText(headers, "Accept:", false) < 1) headers += "\r\nAccept: */*";
  if (FindText(headers, "Accept-Language:", false) < 1) {
    headers += "\r\nAccept-Language: zh-cn";
  }
  if (FindText(headers, "Content-Type:", false) < 1) {
    headers += "\r\nContent-Type: application/x-www-form-urlencoded";
  }
  if (!cookies.empty()) headers += JoinText("\r\nCookie: ", cookies);
}

HeaderScan ScanHeaders(std::string_view rawHeaders) {
  HeaderScan scan;
  const TextArray lines = SplitText(rawHeaders, "\r\n");
  for (const Text& line : lines.Items()) {
    if (FindText(line, "Location:", false) > 0) {
      scan.location = HeaderValue(line);
    }
    if (FindText(line, "Set-Cookie", false) > 0) {
      scan.newCookies += TrimBoth(TextBetween(line, "Set-Cookie:", ";"));
      scan.newCookies += "; ";
    }
  }
  // Without the separator after the last item; an empty list stays empty.
  scan.newCookies = TextLeft(scan.newCookies, TextLength(scan.newCookies) - 2);
  scan.movedPermanently =
      TextEquals(TextBetween(rawHeaders, "HTTP/1.1 ", " Moved"), "301");
  return scan;
}

bool BodyCountsAsUtf8(std::string_view body, std::string_view rawHeaders) {
  // Only the first occurrence matters, and it must begin by byte 499, so the
  // bytes after that can hold no occurrence that counts.
  Bytes head(body.data(),
             std::min<std::size_t>(body.size(), kUtf8MarkLastStart + 4));
  int at = FindBytes(head, Bytes(std::string("utf-8")));
  if (at >= 1 && at <= kUtf8MarkLastStart) return true;
  return FindText(rawHeaders, "utf-8", true) > 0;
}

}  // namespace tvcheck
