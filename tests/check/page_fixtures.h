// Results pages as the search service serves them, for the app's tests.
#ifndef TVCHECK_TESTS_APP_PAGE_FIXTURES_H_
#define TVCHECK_TESTS_APP_PAGE_FIXTURES_H_

#include <string>
#include <string_view>

#include "tests/support/loopback_server.h"
#include "tests/support/scripted_server.h"

namespace tvcheck::testing {

inline constexpr std::string_view kCardStart =
    ".op-zx-new-tvideo-poster,.op-zx-new-tvideo-poster img{height:161px;}";
inline constexpr std::string_view kCardEnd = "<script data-compress=\"off\">";

// A card holding one status span followed by one episode span.
inline std::string CardSpans(std::string_view status,
                             std::string_view episode) {
  return "<span class=\"c-gray small\">" + std::string(status) +
         "</span><span>" + std::string(episode) + "</span>";
}

// A UTF-8 results page with the given card text between the markers.
inline std::string PageWithCard(std::string_view card,
                                std::string_view start = kCardStart,
                                std::string_view end = kCardEnd) {
  return "<html><head><meta charset=\"utf-8\"><style>" + std::string(start) +
         "</style></head><body><div class=\"op-card\">" + std::string(card) +
         "</div>" + std::string(end) + "var x = 1;</script>" +
         CardSpans("已完结", "不在卡片里") + "</body></html>";
}

inline std::string PageWithoutCard() {
  return "<html><head><meta charset=\"utf-8\"></head><body>" +
         CardSpans("更新至", "第9集") + "</body></html>";
}

inline std::string Utf8Page(std::string_view body) {
  return HttpResponse(body, {"Content-Type: text/html; charset=utf-8"});
}

// A loopback port with nothing listening on it.
inline int ClosedPort() { return FreeLoopbackPort(); }

}  // namespace tvcheck::testing

#endif  // TVCHECK_TESTS_APP_PAGE_FIXTURES_H_
