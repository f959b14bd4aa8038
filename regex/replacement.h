// Replacement text: JavaScript's replacement syntax expanded for one match.
#ifndef TVCHECK_REGEX_REPLACEMENT_H_
#define TVCHECK_REGEX_REPLACEMENT_H_

#include <string>
#include <string_view>

#include "regex/match_collection.h"

namespace tvcheck::internal {

// JavaScript's replacement syntax: $$, $&, $`, $', $n and $nn (two digits
// only when that group exists, else one digit and a literal one); a $ that
// starts none of these stays as it is.
void AppendReplacement(const MatchCollection& matches, int matchIndex,
                       std::u16string_view replacement, std::u16string& out);

}  // namespace tvcheck::internal

#endif  // TVCHECK_REGEX_REPLACEMENT_H_
