// Host, port and path of a URL as the fetcher connects and requests them.
#include "web/url_parts.h"

#include "text/text_between.h"

namespace tvcheck {

Text UrlHost(std::string_view url, bool mainDomain, bool keepPort) {
  Text work = ToLower(url);
  // A "/" must follow the host even when the URL has no path.
  if (!TextEquals(TextRight(work, 1), "/")) work = JoinText(work, "/");

  Text host;
  if (TextEquals(TextLeft(work, 8), "https://")) {
    host = TextBetween(work, "https://", "/");
  } else {
    // No scheme at all counts as plain HTTP. The test looks anywhere in the
    // URL, so an "http://" inside a query also counts.
    if (FindText(work, "http://", false) == -1) {
      work = JoinText("http://", work);
    }
    host = TextBetween(work, "http://", "/");
  }

  if (mainDomain) {
    const TextArray labels = SplitText(host, ".");
    const int count = labels.Size();
    if (count > 1) {
      host = JoinText(labels.Item(count - 1), ".", labels.Item(count));
    }
  }

  if (!keepPort) {
    const int colon = FindText(host, ":", false);
    if (colon != -1) host = TextLeft(host, colon - 1);
  }
  return host;
}

int UrlPort(std::string_view url) {
  const Text host = UrlHost(url, false, true);
  const int colon = FindTextReverse(host, ":", false);
  if (colon != -1) return TextToInt(TextRight(host, TextLength(host) - colon));
  return IsHttpsUrl(url) ? 443 : 80;
}

bool IsHttpsUrl(std::string_view url) {
  return TextEquals(ToLower(TextLeft(url, 5)), "https");
}

Text UrlPath(std::string_view url) {
  const Text host = UrlHost(url);
  // The first place the host occurs, which may lie inside the scheme when
  // the host is that short.
  const int hostAt = FindText(url, host, 1, true);
  const int slash = FindText(url, "/", hostAt, true);
  if (slash == -1) return "/";
  return TextRight(url, TextLength(url) - slash + 1);
}

}  // namespace tvcheck
