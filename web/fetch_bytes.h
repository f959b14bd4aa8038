// Requests of the program's own to web APIs (Bangumi's, say), in bytes as
// they travel. Like every request they go through the environment's proxies
// as the curl command's do, and have an overall deadline and a bound on the
// size of their body, which the caller may set.
#ifndef TVCHECK_WEB_FETCH_BYTES_H_
#define TVCHECK_WEB_FETCH_BYTES_H_

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "web/fetch_failure.h"

namespace tvcheck {

// The defaults of a ByteRequest.
inline constexpr std::chrono::seconds kApiDeadline{20};
inline constexpr std::size_t kApiSizeLimit = std::size_t{16} << 20;

// A request of the program's own to a web API, in bytes as they travel
// (UTF-8 JSON, say): no cookies, no default header lines, redirects
// followed, certificates verified. The requests of one thread share their
// connections: a run asks each service over one connection and one TLS
// handshake, and a request that a kept connection failed before any byte
// of its answer came is asked once more on a new one.
struct ByteRequest {
  std::string url;
  std::string method = "GET";  // "GET", "POST" or "PATCH"
  std::string body;
  std::vector<std::string> headerLines;  // "Content-Type: application/json"
  std::string userAgent;
  // The whole request, redirects included, ends by then (kDeadline once a
  // response had begun, else kTimedOut).
  std::chrono::seconds deadline = kApiDeadline;
  // A longer body is cut off at this many bytes (kTooLarge).
  std::size_t sizeLimit = kApiSizeLimit;
};

struct ByteResponse {
  // Exactly as it arrived: whole, or what arrived before the transfer broke
  // off or was cut off (then failure says why).
  std::string body;
  long httpStatus = 0;
  FetchFailure failure = FetchFailure::kNone;
  std::string reason;
  std::string finalUrl;
  // The wait the last response asked for in its Retry-After line, as
  // seconds from now (0 for a date already past); none when it has no such
  // line or the line is neither delta-seconds nor an HTTP date.
  std::optional<std::chrono::seconds> retryAfter;
};

ByteResponse FetchBytes(const ByteRequest& request);

}  // namespace tvcheck

#endif  // TVCHECK_WEB_FETCH_BYTES_H_
