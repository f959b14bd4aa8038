#include "text/text_between.h"

namespace tvcheck {
namespace {

// "#引号" in GBK: in a marker it stands for one double quote, so markers
// holding quotes can be written without escaping them.
constexpr std::string_view kQuotePlaceholder = "#\xD2\xFD\xBA\xC5";

}  // namespace

Text TextBetween(std::string_view text, std::string_view startMarker,
                 std::string_view endMarker, int start, bool caseSensitive) {
  const Text startText = ReplaceText(startMarker, kQuotePlaceholder, "\"",
                                     std::nullopt, std::nullopt, true);
  const Text endText = ReplaceText(endMarker, kQuotePlaceholder, "\"",
                                   std::nullopt, std::nullopt, true);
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
