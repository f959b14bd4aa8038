// Cutting the piece between two markers out of a text, quote placeholders
// included, and header values.
#include "text/text_between.h"

namespace tvcheck {

Text ReplaceQuotePlaceholders(std::string_view text) {
  return ReplaceText(text, kQuotePlaceholder, "\"", std::nullopt, std::nullopt,
                     true);
}

Text TextBetween(std::string_view text, std::string_view startMarker,
                 std::string_view endMarker, int start, bool caseSensitive) {
  const Text startText = ReplaceQuotePlaceholders(startMarker);
  const Text endText = ReplaceQuotePlaceholders(endMarker);
  const bool ignoreCase = !caseSensitive;
  int first = FindText(text, startText, start, ignoreCase);
  if (first == -1) return Text();
  first += TextLength(startText);
  // The end marker is searched only after the start marker: they never
  // overlap.
  const int end = FindText(text, endText, first, ignoreCase);
  if (end == -1) return Text();
  return TextMid(text, first, end - first);
}

Text HeaderValue(std::string_view line) {
  const int colon = FindText(line, ":", std::nullopt, false);
  if (colon == -1) return Text();
  return TrimBoth(TextRight(line, TextLength(line) - colon));
}

}  // namespace tvcheck
