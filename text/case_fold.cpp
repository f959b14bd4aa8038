// Loose matching of UTF-8 names: white space trimmed at the ends and case
// folded, per code point.
#include "text/case_fold.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace tvcheck {
namespace {

// The code point starting at byte i, or a negative value for ill-formed
// bytes; i moves past what was read.
UChar32 NextCodePoint(std::string_view utf8, int32_t& i) {
  UChar32 c = 0;
  U8_NEXT(reinterpret_cast<const uint8_t*>(utf8.data()), i,
          static_cast<int32_t>(utf8.size()), c);
  return c;
}

}  // namespace

std::string_view TrimUtf8Space(std::string_view utf8) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
  int32_t start = 0;
  const auto length = static_cast<int32_t>(utf8.size());
  while (start < length) {
    int32_t next = start;
    const UChar32 c = NextCodePoint(utf8, next);
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    start = next;
  }
  int32_t end = length;
  while (end > start) {
    int32_t previous = end;
    UChar32 c = 0;
    U8_PREV(bytes, start, previous, c);
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    end = previous;
  }
  return utf8.substr(static_cast<std::size_t>(start),
                     static_cast<std::size_t>(end - start));
}

std::string FoldUtf8Case(std::string_view utf8) {
  std::string folded;
  folded.reserve(utf8.size());
  const auto length = static_cast<int32_t>(utf8.size());
  int32_t i = 0;
  while (i < length) {
    const int32_t start = i;
    const UChar32 c = NextCodePoint(utf8, i);
    if (c < 0) {
      folded.append(utf8.substr(static_cast<std::size_t>(start),
                                static_cast<std::size_t>(i - start)));
      continue;
    }
    uint8_t buffer[U8_MAX_LENGTH];
    int32_t written = 0;
    U8_APPEND_UNSAFE(buffer, written, u_foldCase(c, U_FOLD_CASE_DEFAULT));
    folded.append(reinterpret_cast<const char*>(buffer),
                  static_cast<std::size_t>(written));
  }
  return folded;
}

}  // namespace tvcheck
