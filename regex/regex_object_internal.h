// Inside views of a RegexObject (what the engine itself reported, before any
// GBK position arithmetic), and the engine's bounds, which the program itself
// never changes. Not part of the public interface; the defaults below are
// what every user gets.
#ifndef TVCHECK_REGEX_REGEX_OBJECT_INTERNAL_H_
#define TVCHECK_REGEX_REGEX_OBJECT_INTERNAL_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "regex/regex_object.h"

namespace tvcheck {
namespace internal {

// Bounds in PCRE2 match-limit units (roughly backtracking steps). Reaching
// any of them ends a run as regex_object.h describes.
struct RegexLimits {
  // The attempt at one start place.
  std::uint32_t matchLimit = 5'000'000;
  // The same for one anchored try at a place where the pattern's leading
  // literal stands; a try that needs more goes back to the engine's own
  // search.
  std::uint32_t anchoredMatchLimit = 100'000;
  // All the attempts of one run (one Create, or one ReplaceMatches)
  // together, as charged by the matcher: an upper bound of the work done. A
  // unit takes about a nanosecond with the JIT on a current x86-64 machine,
  // so any run ends well within a second.
  std::uint64_t runBudget = 300'000'000;
};

// The bounds in force. Change them only while no RegexObject runs.
RegexLimits& RegexSettings();

}  // namespace internal

struct RegexObjectInternals {
  // The 0-based UTF-16 offset of match matchIndex (1-based) in the subject,
  // or -1 when there is no such match.
  static int FirstIndex(const RegexObject& regex, int matchIndex);
};

}  // namespace tvcheck

#endif  // TVCHECK_REGEX_REGEX_OBJECT_INTERNAL_H_
