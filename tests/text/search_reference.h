// The text searches written the slow obvious way: a character walk that
// compares at every character start. The unit tests and the fuzz target check
// the fast searches of text/text.h against it.
#ifndef TVCHECK_TESTS_TEXT_SEARCH_REFERENCE_H_
#define TVCHECK_TESTS_TEXT_SEARCH_REFERENCE_H_

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tvcheck::reference {

// Compares equal-length views byte by byte. With fold, only ASCII A-Z are lowered by adding 32, so
// bytes at 0x80 and above never change: 'Q' (0x51) compares as 'q' (0x71), but 0xC1 stays 0xC1.
inline bool Equal(std::string_view a, std::string_view b, bool fold) {
  if (a.size() != b.size()) return false;
  auto f = [fold](char c) {
    return fold && c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
  };
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (f(a[i]) != f(b[i])) return false;
  }
  return true;
}

// Length of the character that starts at c in a two-byte encoding. Any byte at or above 0x80
// counts as a lead byte that takes the next byte along, whatever that byte is.
inline std::size_t CharLength(char c) {
  return static_cast<unsigned char>(c) >= 0x80 ? 2 : 1;
}

// The 0-based offset a 1-based start stands for; omitted or <= 1 is 0.
inline std::size_t Offset(std::optional<int> start) {
  return start && *start > 1 ? static_cast<std::size_t>(*start - 1) : 0;
}

// Returns the 1-based position of the first match at a character start at or after start, or -1. A
// start past the text gives -1 even for an empty sought text, which otherwise matches at 1
// whatever the start. For "abc", an empty sought text with start 3 gives 1 and with start 4 gives
// -1.
inline int Find(std::string_view text, std::string_view sought,
                std::optional<int> start, bool fold) {
  const std::size_t from = Offset(start);
  if (from >= text.size()) return -1;
  if (sought.empty()) return 1;
  // Steps by whole characters, so a match that would begin at a second byte is never tried; the
  // bound keeps substr inside the text.
  for (std::size_t p = from; p + sought.size() <= text.size();
       p += CharLength(text[p])) {
    if (Equal(text.substr(p, sought.size()), sought, fold)) {
      return static_cast<int>(p + 1);
    }
  }
  return -1;
}

// Returns the last character-start match lying wholly before start, or -1. A start of 1 or less
// finds nothing, and otherwise only the first start - 1 bytes are searched. For "abab" and "ab"
// with start 4, n is 3, so only the match at 1 fits.
inline int FindReverse(std::string_view text, std::string_view sought,
                       std::optional<int> start, bool fold) {
  std::size_t n = text.size();
  if (start) {
    if (*start <= 1) return -1;
    n = std::min(n, Offset(start));
  }
  // An empty sought text gives 1 when any bytes lie before the start, else -1.
  if (sought.empty()) return n > 0 ? 1 : -1;
  int last = -1;
  // Walks from byte 0 so character starts fall where the forward walk finds them; keeping the last
  // match lets overlapping occurrences count.
  for (std::size_t p = 0; p + sought.size() <= n; p += CharLength(text[p])) {
    if (Equal(text.substr(p, sought.size()), sought, fold)) {
      last = static_cast<int>(p + 1);
    }
  }
  return last;
}

// Replaces left to right from start, copying the bytes before start unchanged. An omitted or
// negative count means all, and zero means none.
inline std::string Replace(std::string_view text, std::string_view sought,
                           std::string_view replacement,
                           std::optional<int> start, std::optional<int> count,
                           bool caseSensitive) {
  const std::size_t from = Offset(start);
  const bool unlimited = !count || *count < 0;
  if (text.empty() || sought.empty() || from >= text.size() ||
      (!unlimited && *count == 0)) {
    return std::string(text);
  }
  std::string out(text.substr(0, from));
  std::size_t p = from;
  int done = 0;
  // After a match the walk skips the whole sought text, so replacements never overlap and inserted
  // text is never searched again.
  while (p + sought.size() <= text.size()) {
    if (Equal(text.substr(p, sought.size()), sought, !caseSensitive)) {
      out += replacement;
      p += sought.size();
      if (!unlimited && ++done == *count) break;
      continue;
    }
    // A dangling lead byte that the walk reaches is dropped.
    if (p + 1 == text.size() && CharLength(text[p]) == 2) return out;
    out += text.substr(p, CharLength(text[p]));
    p += CharLength(text[p]);
  }
  // Copies the tail that is too short to match, and everything after the count is used up,
  // including any dangling lead byte.
  if (p < text.size()) out += text.substr(p);
  return out;
}

// Cuts at exact delimiter matches at character starts. A negative limit counts as zero and gives
// no items, while an omitted one sets no limit.
inline std::vector<std::string> Split(std::string_view text,
                                      std::string_view delimiter,
                                      std::optional<int> limit) {
  std::vector<std::string> items;
  const int max = limit ? std::max(*limit, 0) : -1;
  if (text.empty() || max == 0) return items;
  if (delimiter.empty()) return {std::string(text)};
  std::size_t itemStart = 0;
  std::size_t p = 0;
  while (p + delimiter.size() <= text.size()) {
    if (text.substr(p, delimiter.size()) == delimiter) {
      items.emplace_back(text.substr(itemStart, p - itemStart));
      p += delimiter.size();
      itemStart = p;
      // Stops once limit items exist, dropping the rest of the text.
      if (static_cast<int>(items.size()) == max) return items;
      continue;
    }
    p += CharLength(text[p]);
  }
  // A trailing delimiter adds no empty item because nothing follows it; "a;;b;" gives "a", "",
  // "b".
  if (itemStart < text.size()) items.emplace_back(text.substr(itemStart));
  return items;
}

}  // namespace tvcheck::reference

#endif  // TVCHECK_TESTS_TEXT_SEARCH_REFERENCE_H_
