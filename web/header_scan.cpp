// The fetcher's rules for header texts, as pure functions.
#include "web/header_scan.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <string>
#include <system_error>

#include "text/text_between.h"

namespace tvcheck {
namespace {

// "utf-8" counts in the body only when it begins at byte 1 to this.
constexpr int kUtf8MarkLastStart = 499;

char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The value of the first line of a raw header block named name (any case),
// without the blanks around it.
std::optional<std::string_view> HeaderLineValue(std::string_view rawHeaders,
                                                std::string_view name) {
  while (!rawHeaders.empty()) {
    const std::size_t end =
        std::min(rawHeaders.find("\r\n"), rawHeaders.size());
    std::string_view line = rawHeaders.substr(0, end);
    rawHeaders.remove_prefix(std::min(end + 2, rawHeaders.size()));
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos ||
        !std::ranges::equal(line.substr(0, colon), name, [](char a, char b) {
          return AsciiLower(a) == AsciiLower(b);
        })) {
      continue;
    }
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) {
      value.remove_prefix(1);
    }
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) {
      value.remove_suffix(1);
    }
    return value;
  }
  return std::nullopt;
}

// Every form of an HTTP date begins with the day's name.
bool BeginsWithDayName(std::string_view value) {
  static constexpr std::array<std::string_view, 7> kDays = {
      "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
  return std::ranges::any_of(
      kDays, [value](std::string_view day) { return value.starts_with(day); });
}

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

std::optional<std::chrono::seconds> RetryAfter(
    std::string_view rawHeaders, std::chrono::system_clock::time_point now) {
  const std::optional<std::string_view> value =
      HeaderLineValue(rawHeaders, "Retry-After");
  if (!value || value->empty()) return std::nullopt;
  if (std::ranges::all_of(*value,
                          [](char c) { return c >= '0' && c <= '9'; })) {
    std::chrono::seconds::rep delta = 0;
    const char* end = value->data() + value->size();
    if (std::from_chars(value->data(), end, delta).ec != std::errc()) {
      return std::nullopt;  // too large to count
    }
    return std::chrono::seconds(delta);
  }
  if (!BeginsWithDayName(*value)) return std::nullopt;
  const std::time_t date = curl_getdate(std::string(*value).c_str(), nullptr);
  if (date < 0) return std::nullopt;
  const auto wait = std::chrono::system_clock::from_time_t(date) - now;
  return std::max(std::chrono::seconds(0),
                  std::chrono::ceil<std::chrono::seconds>(wait));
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
