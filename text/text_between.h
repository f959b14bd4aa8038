// Cutting the piece between two markers out of a text, and header values.
#ifndef TVCHECK_TEXT_TEXT_BETWEEN_H_
#define TVCHECK_TEXT_TEXT_BETWEEN_H_

#include <string_view>

#include "text/text.h"

namespace tvcheck {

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
