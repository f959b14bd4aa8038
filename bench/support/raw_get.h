// The benchmarks' reference fetch: the least any program must do to read a
// page over HTTP with libcurl. One easy handle per call, GET, the body
// appended into a buffer reserved from the response's Content-Length.
// The including benchmark links libcurl itself.
#ifndef TVCHECK_BENCH_SUPPORT_RAW_GET_H_
#define TVCHECK_BENCH_SUPPORT_RAW_GET_H_

#include <curl/curl.h>

#include <cstddef>
#include <string>

namespace tvcheck::bench {
namespace raw_get_internal {

struct Body {
  CURL* easy = nullptr;
  std::string page;
};

inline std::size_t Append(char* data, std::size_t size, std::size_t count,
                          void* user) {
  static_cast<Body*>(user)->page.append(data, size * count);
  return size * count;
}

// At the blank line that ends the headers, room for the whole body.
inline std::size_t ReserveFromLength(char* data, std::size_t size,
                                     std::size_t count, void* user) {
  auto* body = static_cast<Body*>(user);
  if (size * count == 2 && data[0] == '\r') {
    curl_off_t length = -1;
    curl_easy_getinfo(body->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (length > 0) body->page.reserve(static_cast<std::size_t>(length));
  }
  return size * count;
}

}  // namespace raw_get_internal

// The body of a GET of url; whatever arrived when the transfer fails.
inline std::string RawGet(const std::string& url) {
  raw_get_internal::Body body;
  CURL* easy = curl_easy_init();
  body.easy = easy;
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &raw_get_internal::Append);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION,
                   &raw_get_internal::ReserveFromLength);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &body);
  curl_easy_perform(easy);
  curl_easy_cleanup(easy);
  return std::move(body.page);
}

}  // namespace tvcheck::bench

#endif  // TVCHECK_BENCH_SUPPORT_RAW_GET_H_
