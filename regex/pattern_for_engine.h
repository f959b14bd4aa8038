// The pattern rewritten for PCRE2, so that case-insensitive matching agrees
// with JavaScript's.
#ifndef TVCHECK_REGEX_PATTERN_FOR_ENGINE_H_
#define TVCHECK_REGEX_PATTERN_FOR_ENGINE_H_

#include <string>
#include <string_view>

namespace tvcheck::internal {

// Case-insensitive UTF-mode PCRE2 lets "s" also match U+017F (long s) and "k"
// the Kelvin sign, which JavaScript does not, and the third case costs PCRE2
// its fast search for the first character. A literal s or k outside classes
// becomes a case-sensitive class of its two ASCII cases; GBK has neither
// exotic character, so matches over GBK subjects cannot change. Patterns with
// syntax that this scan does not follow (inline options, named groups,
// \Q..\E, Unicode properties, POSIX classes, verbs) are left as they are.
std::u16string PatternForEngine(std::u16string_view pattern, bool ignoreCase);

}  // namespace tvcheck::internal

#endif  // TVCHECK_REGEX_PATTERN_FOR_ENGINE_H_
