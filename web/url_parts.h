// Host, port and path of a URL as the fetcher connects and requests them.
#ifndef TVCHECK_WEB_URL_PARTS_H_
#define TVCHECK_WEB_URL_PARTS_H_

#include <string_view>

#include "text/text.h"

namespace tvcheck {

// The lower-cased host. mainDomain: only the last two labels; keepPort: the
// ":port" stays attached. A URL without a scheme counts as plain HTTP.
Text UrlHost(std::string_view url, bool mainDomain = false,
             bool keepPort = false);

// The port written in the URL, else 443 for "https..." and 80 otherwise.
int UrlPort(std::string_view url);

// Whether the URL names the https scheme (its first five letters, any case).
bool IsHttpsUrl(std::string_view url);

// Everything from the first "/" after the host, in the URL's own case; "/"
// when there is none.
Text UrlPath(std::string_view url);

}  // namespace tvcheck

#endif  // TVCHECK_WEB_URL_PARTS_H_
