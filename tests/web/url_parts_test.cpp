/*
 * Checks how UrlHost, UrlPort and UrlPath split a URL into host, port and path, and how UrlHost's
 * two options shorten the host and keep its port. Each case table feeds a parameterized suite, and
 * each case's name becomes its test's name.
 */
#include "web/url_parts.h"

#include <gtest/gtest.h>

#include <string>

namespace tvcheck {
namespace {

// One URL and the parts expected from it. Port 0 is expected where the text after the host's colon
// is empty or not a number, and port 80 where nothing names one, even for an empty URL.
struct UrlCase {
  const char* name;
  std::string url;
  std::string host;
  int port;
  std::string path;
};

class UrlPartsTest : public testing::TestWithParam<UrlCase> {};

TEST_P(UrlPartsTest, HostPortPath) {
  const UrlCase& c = GetParam();
  EXPECT_EQ(UrlHost(c.url), c.host);
  EXPECT_EQ(UrlPort(c.url), c.port);
  EXPECT_EQ(UrlPath(c.url), c.path);
}

// A scheme is read without regard to case ("HTTPS" gives 443). A URL with no path still yields
// "/".
INSTANTIATE_TEST_SUITE_P(
    Cases, UrlPartsTest,
    testing::Values(
        UrlCase{"HttpsInCapitals", "HTTPS://WWW.Example.COM:8443/Path/X?Q=1",
                "www.example.com", 8443, "/Path/X?Q=1"},
        UrlCase{"Http", "http://www.baidu.com/s?wd=%E7%94%B5", "www.baidu.com",
                80, "/s?wd=%E7%94%B5"},
        UrlCase{"HttpsWithoutPort", "https://a.com/x", "a.com", 443, "/x"},
        UrlCase{"NoPath", "http://a.com", "a.com", 80, "/"},
        UrlCase{"NoScheme", "www.a.com/x", "www.a.com", 80, "/x"},
        UrlCase{"NoSchemeNoPath", "a.com:81", "a.com", 81, "/"},
        UrlCase{"HttpInsideQuery", "www.a.com/r?to=http://other.org/y",
                "other.org", 80, "/y"},
        UrlCase{"HostInsideScheme", "http://p/x", "p", 80, "//p/x"},
        UrlCase{"QueryWithoutSlash", "http://a.com?a=1", "a.com?a=1", 80, "/"},
        UrlCase{"EmptyPort", "http://a.com:/x", "a.com", 0, "/x"},
        UrlCase{"PortNotANumber", "http://a.com:ab/", "a.com", 0, "/"},
        UrlCase{"Empty", "", "", 80, "/"},
        // "https" without "://" is no scheme, but the port test reads only
        // the first five characters.
        UrlCase{"HttpsWordOnly", "httpsite.com/", "httpsite.com", 443, "/"}),
    [](const auto& tc) { return std::string(tc.param.name); });

// mainDomain and keepPort are passed straight to UrlHost. The expected host is lowercased, as
// "A.com:8080" gives "a.com:8080".
struct HostCase {
  const char* name;
  std::string url;
  bool mainDomain;
  bool keepPort;
  std::string host;
};

class UrlHostOptionsTest : public testing::TestWithParam<HostCase> {};

TEST_P(UrlHostOptionsTest, Host) {
  const HostCase& c = GetParam();
  EXPECT_EQ(UrlHost(c.url, c.mainDomain, c.keepPort), c.host);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UrlHostOptionsTest,
    testing::Values(
        HostCase{"KeepPort", "http://A.com:8080/x", false, true, "a.com:8080"},
        HostCase{"KeepPortWithoutPort", "http://a.com/x", false, true, "a.com"},
        HostCase{"MainDomain", "http://www.a.com/", true, false, "a.com"},
        HostCase{"MainDomainNoDot", "http://localhost/", true, false,
                 "localhost"},
        HostCase{"MainDomainDropsPort", "http://www.a.com:81/", true, false,
                 "a.com"},
        HostCase{"MainDomainKeepsPort", "http://www.a.com:81/", true, true,
                 "a.com:81"},
        HostCase{"MainDomainAddress", "http://192.168.1.20:8080/", true, false,
                 "1.20"},
        HostCase{"MainDomainAddressKeepPort", "http://192.168.1.20:8080/", true,
                 true, "1.20:8080"}),
    [](const auto& tc) { return std::string(tc.param.name); });

}  // namespace
}  // namespace tvcheck
