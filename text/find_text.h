// Finding text in GBK text at character starts, with ASCII case ignored or
// not, and replacing what is found.
#ifndef TVCHECK_TEXT_FIND_TEXT_H_
#define TVCHECK_TEXT_FIND_TEXT_H_

#include <optional>
#include <string_view>

#include "text/text.h"

namespace tvcheck {

// First occurrence at a character start, or -1. With start omitted or <= 1
// the whole text is searched; an empty sought text gives 1 when the window
// holds a byte.
int FindText(std::string_view text, std::string_view sought,
             std::optional<int> start, bool ignoreCase);
inline int FindText(std::string_view text, std::string_view sought,
                    bool ignoreCase) {
  return FindText(text, sought, std::nullopt, ignoreCase);
}

// Last occurrence lying wholly before start, or -1.
int FindTextReverse(std::string_view text, std::string_view sought,
                    std::optional<int> start, bool ignoreCase);
inline int FindTextReverse(std::string_view text, std::string_view sought,
                           bool ignoreCase) {
  return FindTextReverse(text, sought, std::nullopt, ignoreCase);
}

// Count omitted or negative: every occurrence; count 0: none.
Text ReplaceText(std::string_view text, std::string_view sought,
                 std::string_view replacement = {},
                 std::optional<int> start = std::nullopt,
                 std::optional<int> count = std::nullopt,
                 bool caseSensitive = true);

}  // namespace tvcheck

#endif  // TVCHECK_TEXT_FIND_TEXT_H_
