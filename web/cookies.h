// Merging cookie lists of the form "name=value; name=value".
#ifndef TVCHECK_WEB_COOKIES_H_
#define TVCHECK_WEB_COOKIES_H_

#include <string_view>

#include "text/text.h"

namespace tvcheck {

// New items first, then the old items whose names are not among them, less
// "=deleted" items and repeats. oldCookies receives the merged list and
// newCookies its own input without spaces; the merged list is also returned.
Text MergeCookies(Text& oldCookies, Text& newCookies);

// The trimmed text before the first "=", or the whole trimmed item.
Text CookieName(std::string_view item);

// Whether some item of the list has the name.
bool CookieListHas(const TextArray& items, std::string_view name);

// The text with every item after its first occurrence removed.
Text RemoveDuplicates(std::string_view text, std::string_view delimiter);

// 1-based index of the first item equal to the text, or -1.
int IndexOfText(const TextArray& items, std::string_view text);

}  // namespace tvcheck

#endif  // TVCHECK_WEB_COOKIES_H_
