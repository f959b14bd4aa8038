// The search host a program asks, fixed when it is built.
#ifndef TVCHECK_MAIN_SEARCH_HOST_H_
#define TVCHECK_MAIN_SEARCH_HOST_H_

#ifdef TVCHECK_SEARCH_HOST_ENV
#include <cstdlib>
#endif

#ifndef TVCHECK_SEARCH_HOST
#error "TVCHECK_SEARCH_HOST must name the search host"
#endif

namespace tvcheck {

inline const char* SearchHost() {
#ifdef TVCHECK_SEARCH_HOST_ENV
  // Only variants built for tests and benchmarks read the host from the
  // environment: their loopback port is known at run time.
  if (const char* host = std::getenv(TVCHECK_SEARCH_HOST_ENV)) return host;
#endif
  return TVCHECK_SEARCH_HOST;
}

}  // namespace tvcheck

#endif  // TVCHECK_MAIN_SEARCH_HOST_H_
