// The peak memory of the programs a test ran, for the bounds on what the
// network can make the program hold.
#ifndef TVCHECK_TESTS_CLI_CHILD_MEMORY_H_
#define TVCHECK_TESTS_CLI_CHILD_MEMORY_H_

#include <sys/resource.h>

namespace tvcheck::testing {

// AddressSanitizer's shadow memory and quarantine make a child's resident
// size say nothing of what the program itself keeps.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

// The largest resident size of any child waited for so far, in MiB: run one
// program per test process for it to be that program's own.
inline double ChildPeakMiB() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace tvcheck::testing

#endif  // TVCHECK_TESTS_CLI_CHILD_MEMORY_H_
