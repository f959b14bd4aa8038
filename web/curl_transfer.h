// One request as libcurl makes it: redirects followed (hop by hop through a
// proxy the caller names, else as libcurl and the environment's proxies take
// them), certificates verified, within the request's deadline and with its
// body bounded, and the last response brought back.
#ifndef TVCHECK_WEB_CURL_TRANSFER_H_
#define TVCHECK_WEB_CURL_TRANSFER_H_

#include <curl/curl.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "text/text.h"
#include "web/fetch_failure.h"

namespace tvcheck::internal {

using Clock = std::chrono::steady_clock;
using EasyHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;

// libcurl's global set-up, once per process.
bool CurlReady();

enum class Verb { kGet, kPost, kPatch, kGetWithBody };

// One request as libcurl is to make it, redirects included.
struct TransferRequest {
  Text url;
  Verb verb = Verb::kGet;
  std::string body;
  Text headerText;  // extra lines, "\r\n"-separated
  Text agent;
  bool useCookieStore = true;
  bool followRedirects = true;
  const Text* proxy = nullptr;  // given: hops taken one by one (HopProxy)
  Clock::time_point deadline;   // the whole request ends by then
  std::size_t sizeLimit = 0;    // bytes of a body kept at most
  // true: made on the calling thread's kept handle, so that the requests of
  // a run share one connection (and TLS session) per service. Only for
  // requests without the cookie store and without a proxy of the caller's.
  bool keepConnection = false;
};

// What one transfer brought back: the last response, when one arrived.
struct TransferResult {
  bool arrived = false;
  std::string body;
  std::string headerBlock;  // status line, header lines, blank line
  long httpStatus = 0;      // of the last response, 0 when none arrived
  FetchFailure failure = FetchFailure::kNone;
  std::string reason;
  std::string finalUrl;  // of the last response
};

// One request, redirects included. The url given to libcurl is rebuilt from
// the fetcher's own reading of the address (host, port, path).
TransferResult Transfer(const TransferRequest& request);

}  // namespace tvcheck::internal

#endif  // TVCHECK_WEB_CURL_TRANSFER_H_
