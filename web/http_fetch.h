// Fetching one web page over HTTP or HTTPS. Every failure gives "".
#ifndef TVCHECK_WEB_HTTP_FETCH_H_
#define TVCHECK_WEB_HTTP_FETCH_H_

#include <optional>
#include <string>

#include "text/text.h"

namespace tvcheck {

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

// The response body as GBK text (converted when it declares UTF-8), up to
// its first zero byte. Certificates are verified. When no response arrives
// (nothing listens, TLS refused, a time-out before the response, too many
// redirects) the result is "" and no output is written; a body cut short
// gives what arrived.
Text HttpFetch(const Text& url, const HttpFetchOptions& options = {});

}  // namespace tvcheck

#endif  // TVCHECK_WEB_HTTP_FETCH_H_
