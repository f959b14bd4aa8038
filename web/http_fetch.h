// Fetching one web page over HTTP or HTTPS as GBK text: FetchPage tells what
// happened, HttpFetch gives the page alone ("" on every failure). Unless a
// caller names a proxy, requests go through the proxies of the environment
// exactly as the curl command's do (http_proxy, https_proxy, all_proxy,
// no_proxy and their upper-case forms but HTTP_PROXY). A page has an overall
// deadline and a bound on the size of its body, so that no server can hold
// the program up or fill its memory.
#ifndef TVCHECK_WEB_HTTP_FETCH_H_
#define TVCHECK_WEB_HTTP_FETCH_H_

#include <chrono>
#include <cstddef>
#include <string>

#include "text/text.h"
#include "web/fetch_failure.h"

namespace tvcheck {

// A results page (FetchPage, HttpFetch) must be read whole within this time,
// 301 follow-ups included, and its body may be this long at most.
inline constexpr std::chrono::seconds kPageDeadline{30};
inline constexpr std::size_t kPageSizeLimit = std::size_t{16} << 20;
// The optional parameters after the URL. An omitted in/out parameter is a
// null pointer: nothing is read from it and nothing is written back. For
// cookies and proxy, "given" (non-null) is itself meaningful: given cookies
// turn the shared cookie store off for the request; a given proxy routes
// plain-http requests through it.
struct HttpFetchOptions {
  int method = 0;               // 1: POST; other non-zero: GET with a body
  std::string postText;         // body when postBytes is empty
  Text* cookies = nullptr;      // in/out: sent, then merged with the response's
  Text* newCookies = nullptr;   // out: cookies the response set
  Text* headers = nullptr;      // in/out: extra lines; receives the lines sent
  Text* location = nullptr;     // in/out: Location value, or the header block
  int noRedirect = 0;           // non-zero: do not follow redirects
  Bytes* postBytes = nullptr;   // in/out: body as bytes
  const Text* proxy = nullptr;  // given: "host:port" of an http proxy
  Text* rawHeaders = nullptr;   // out: status line and header lines
};

// What one fetch brought back.
struct FetchResult {
  // What HttpFetch returns: the body as GBK text up to its first zero byte,
  // what arrived of it when the transfer broke off or was cut off (at most
  // kPageSizeLimit bytes before conversion), "" without a response.
  Text page;
  // Status code of the last response whose header block arrived, 0 when
  // none did.
  long httpStatus = 0;
  FetchFailure failure = FetchFailure::kNone;
  // libcurl's own words for the failure ("" when there was none).
  std::string reason;
  // The address of the last response, after every redirect; "" when no
  // response arrived.
  std::string finalUrl;
};

// One fetch with everything that is known about how it went. Outputs of
// options are written exactly as HttpFetch writes them.
FetchResult FetchPage(const Text& url, const HttpFetchOptions& options = {});

// The response body as GBK text (converted when it declares UTF-8), up to
// its first zero byte. Certificates are verified. When no response arrives
// (nothing listens, TLS refused, a time-out before the response, too many
// redirects) the result is "" and no output is written; a body cut short
// gives what arrived. The page of FetchPage.
Text HttpFetch(const Text& url, const HttpFetchOptions& options = {});

}  // namespace tvcheck

#endif  // TVCHECK_WEB_HTTP_FETCH_H_
