// Settings of the page fetcher that are not the user's to change: shorter
// time-outs and a CA of one's own, for running the fetcher against servers
// made on the spot. Not part of the public interface; the defaults below are
// what every user gets.
#ifndef TVCHECK_WEB_HTTP_FETCH_INTERNAL_H_
#define TVCHECK_WEB_HTTP_FETCH_INTERNAL_H_

#include <string>

namespace tvcheck::internal {

// Redirects followed within one request, and 301 follow-up calls made one
// after another; past either bound the fetch gives "".
inline constexpr int kMaxRedirects = 20;
inline constexpr int kMaxMovedFollowUps = 20;

struct HttpFetchSettings {
  // Connecting (TCP and TLS handshake) may take this long.
  long connectTimeoutMs = 30000;
  // A transfer that moves less than one byte a second for this long ends;
  // what arrived before counts as read.
  long stallSeconds = 30;
  // When not empty, the PEM file of the only CAs to trust.
  std::string caFile;
};

// The settings in force. Change them only while no fetch runs.
HttpFetchSettings& FetchSettings();

// Forgets every cookie of the process-wide store.
void ClearSharedCookieStore();

}  // namespace tvcheck::internal

#endif  // TVCHECK_WEB_HTTP_FETCH_INTERNAL_H_
