// UrlHost, UrlPort and UrlPath with fuzzed URLs: the host is lower case and
// holds no "/" (and no ":" unless the port is kept), the host without its
// port is the start of the host with it, the port of a URL without one is
// the scheme's default, and the path begins with "/" and ends the URL.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_input.h"
#include "text/text.h"
#include "web/url_parts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace tvcheck;
  fuzz::FuzzInput input(data, size);
  const std::uint8_t flags = input.Byte();
  std::string url = input.RestText();
  // Give most inputs one of the schemes, in a fuzzed letter case.
  static const char* const kSchemes[] = {"http://", "https://", "HTTPS://",
                                         "HtTp://"};
  if ((flags & 4) != 0) url = kSchemes[(flags >> 3) & 3] + url;

  for (const bool mainDomain : {false, true}) {
    const Text host = UrlHost(url, mainDomain, false);
    const Text hostPort = UrlHost(url, mainDomain, true);
    FUZZ_CHECK(ToLower(host) == host && ToLower(hostPort) == hostPort);
    FUZZ_CHECK(FindText(host, "/", false) == -1);
    FUZZ_CHECK(FindText(hostPort, "/", false) == -1);
    FUZZ_CHECK(FindText(host, ":", false) == -1);
    FUZZ_CHECK(hostPort.starts_with(host));
    if (mainDomain) {
      // At most two labels are left.
      FUZZ_CHECK(SplitText(host, ".").Size() <= 2);
    }
  }

  const int port = UrlPort(url);
  const Text hostPort = UrlHost(url, false, true);
  if (FindText(hostPort, ":", false) == -1) {
    const bool https = ToLower(TextLeft(url, 5)) == "https";
    FUZZ_CHECK(port == (https ? 443 : 80));
  } else {
    const int colon = FindTextReverse(hostPort, ":", false);
    FUZZ_CHECK(port == TextToInt(hostPort.substr(colon)));
  }

  const Text path = UrlPath(url);
  FUZZ_CHECK(!path.empty() && path.front() == '/');
  FUZZ_CHECK(path == "/" || url.ends_with(path));
  return 0;
}
