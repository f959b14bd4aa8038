// The leading-literal prefilter: the literal text every match of a pattern
// begins with, and the search for the places where it stands.
#ifndef TVCHECK_REGEX_LEADING_LITERAL_H_
#define TVCHECK_REGEX_LEADING_LITERAL_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "text/cpu_features.h"

namespace tvcheck::internal {

// The literal text every match begins with: the pattern's leading run of
// plain ASCII characters (no metacharacter, none quantified). With case
// ignored its letters are kept in lower case and match either ASCII case;
// "s" and "k" count only where PatternForEngine pinned them to their ASCII
// cases, since PCRE2's own folding also lets them match U+017F and U+212A.
// Empty (nothing to skip to) when the pattern has an alternative anywhere,
// or \G, whose meaning depends on where matching starts.
struct LeadingLiteral {
  std::u16string units;
  bool foldCase = false;
};

LeadingLiteral FindLeadingLiteral(std::u16string_view pattern, bool ignoreCase,
                                  bool sAndKPinned);

// The search below, unit by unit and with AVX2.
std::size_t FindLiteralScalar(const char16_t* text, std::size_t length,
                              const LeadingLiteral& literal, std::size_t from);
#if defined(__x86_64__)
std::size_t FindLiteralAvx2(const char16_t* text, std::size_t length,
                            const LeadingLiteral& literal, std::size_t from);
#endif

// The first position at or after `from` where the literal stands, or npos.
// Inline, as the matcher asks at every place it tries.
inline std::size_t FindLiteral(const char16_t* text, std::size_t length,
                               const LeadingLiteral& literal,
                               std::size_t from) {
#if defined(__x86_64__)
  if (HasAvx2()) return FindLiteralAvx2(text, length, literal, from);
#endif
  return FindLiteralScalar(text, length, literal, from);
}

}  // namespace tvcheck::internal

#endif  // TVCHECK_REGEX_LEADING_LITERAL_H_
