// Cutting the piece between two markers out of a text, and header values.
#ifndef TVCHECK_TEXT_TEXT_BETWEEN_H_
#define TVCHECK_TEXT_TEXT_BETWEEN_H_

#include <string_view>

#include "text/text.h"

namespace tvcheck {

// "#引号" in GBK: written in a marker or a pattern, it stands for one double
// quote, so that those holding quotes need no escaping.
inline constexpr std::string_view kQuotePlaceholder = "#\xD2\xFD\xBA\xC5";

// The text with every quote placeholder turned into a double quote.
Text ReplaceQuotePlaceholders(std::string_view text);

// The text after the first startMarker (searched from start; 0 and 1 both mean
// the first byte) up to the next endMarker. "#引号" in a marker stands for a
// double quote. Markers match without regard to ASCII case unless
// caseSensitive. "" when a marker is missing.
Text TextBetween(std::string_view text, std::string_view startMarker,
                 std::string_view endMarker, int start = 0,
                 bool caseSensitive = false);

// The text after the first ":" of a header line, trimmed; "" without ":".
Text HeaderValue(std::string_view line);

}  // namespace tvcheck

#endif  // TVCHECK_TEXT_TEXT_BETWEEN_H_
