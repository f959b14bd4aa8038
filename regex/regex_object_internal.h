// Inside views of a RegexObject for tests: what the engine itself reported,
// before any GBK position arithmetic.
#ifndef TVCHECK_REGEX_REGEX_OBJECT_INTERNAL_H_
#define TVCHECK_REGEX_REGEX_OBJECT_INTERNAL_H_

#include <string>
#include <string_view>

#include "regex/regex_object.h"

namespace tvcheck {

struct RegexObjectInternals {
  // The 0-based UTF-16 offset of match matchIndex (1-based) in the subject,
  // or -1 when there is no such match.
  static int FirstIndex(const RegexObject& regex, int matchIndex);
};

}  // namespace tvcheck

#endif  // TVCHECK_REGEX_REGEX_OBJECT_INTERNAL_H_
