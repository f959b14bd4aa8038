// The services a program asks, fixed when it is built: the search host and
// the Bangumi and TMDB APIs' addresses.
#ifndef TVCHECK_MAIN_SERVICES_H_
#define TVCHECK_MAIN_SERVICES_H_

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

#include "frontend/check_plan.h"
#ifdef TVCHECK_TEST_ENVIRONMENT
#include "web/http_fetch_internal.h"
#endif

#if !defined(TVCHECK_SEARCH_HOST) || !defined(TVCHECK_BANGUMI_BASE) || \
    !defined(TVCHECK_TMDB_BASE)
#error "TVCHECK_SEARCH_HOST, _BANGUMI_BASE and _TMDB_BASE must name them"
#endif

namespace tvcheck {

inline Services ProgramServices() {
  Services services{TVCHECK_SEARCH_HOST, TVCHECK_BANGUMI_BASE, "",
                    TVCHECK_TMDB_BASE};
#ifdef TVCHECK_TEST_ENVIRONMENT
  // Only variants built for tests and benchmarks read these from the
  // environment: their loopback ports, and the day, are known at run time.
  // The installed program has no such settings.
  if (const char* host = std::getenv("TVCHECK_TEST_SEARCH_HOST")) {
    services.searchHost = host;
  }
  if (const char* base = std::getenv("TVCHECK_TEST_BANGUMI_BASE")) {
    services.bangumiBase = base;
  }
  if (const char* base = std::getenv("TVCHECK_TEST_TMDB_BASE")) {
    services.tmdbBase = base;
  }
  if (const char* today = std::getenv("TVCHECK_TEST_TODAY")) {
    services.today = today;
  }
  // The only CAs to trust, for a loopback HTTPS service with a certificate
  // made for the run.
  if (const char* caFile = std::getenv("TVCHECK_TEST_CA_FILE")) {
    internal::FetchSettings().caFile = caFile;
  }
#endif
  return services;
}

// How often the tray checks, when not as the settings file says: only test
// variants read $TVCHECK_TEST_WATCH_INTERVAL, in seconds (a test cannot wait
// the 30 minutes a user may set at the least).
inline std::optional<std::chrono::milliseconds> TrayIntervalOverride() {
#ifdef TVCHECK_TEST_ENVIRONMENT
  if (const char* seconds = std::getenv("TVCHECK_TEST_WATCH_INTERVAL")) {
    const double value = std::atof(seconds);
    if (value > 0) {
      return std::chrono::milliseconds(static_cast<long long>(value * 1000));
    }
  }
#endif
  return std::nullopt;
}

}  // namespace tvcheck

#endif  // TVCHECK_MAIN_SERVICES_H_
