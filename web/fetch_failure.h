// The kinds of failure that the page fetcher (http_fetch.h) and the
// program's own API requests (fetch_bytes.h) share.
#ifndef TVCHECK_WEB_FETCH_FAILURE_H_
#define TVCHECK_WEB_FETCH_FAILURE_H_

namespace tvcheck {

// Why a fetch ended without the whole of its last response.
enum class FetchFailure {
  kNone,              // the response arrived whole
  kHostNotFound,      // the host name did not resolve
  kConnectFailed,     // connection refused, or the host unreachable
  kTlsRefused,        // TLS handshake or certificate verification failed
  kTimedOut,          // connecting, or waiting for the answer, took too
                      // long; or the body stalled
  kBrokenOff,         // the connection broke off before the end
  kTooManyRedirects,  // redirects went on past the bound
  // The answer could not be read whole (a response had begun):
  kDeadline,  // the overall deadline passed before its end
  kTooLarge,  // its body went past the size limit; the transfer was cut off
  kOther,     // anything else; reason holds libcurl's text
};

}  // namespace tvcheck

#endif  // TVCHECK_WEB_FETCH_FAILURE_H_
