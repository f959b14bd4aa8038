// Encoding to GBK with combining marks composed first, where GBK has the
// composed character. Internal to the text library.
#ifndef TVCHECK_TEXT_GBK_ENCODE_H_
#define TVCHECK_TEXT_GBK_ENCODE_H_

#include <unicode/umachine.h>
#include <unicode/unorm2.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "text/icu_converters.h"

namespace tvcheck::internal {

// Code points that are never combining marks: below U+0300, the CJK
// ideograph blocks (nearly all of a Chinese page) and Hangul syllables.
inline bool CannotBeMark(UChar32 c) {
  return c < 0x300 || (c >= 0x3400 && c < 0xA000) ||
         (c >= 0xAC00 && c < 0xD7A4);
}

// A mark that attaches to the character before it (non-zero combining
// class).
inline bool IsCombiningMark(UChar32 c) {
  return !CannotBeMark(c) && unorm2_getCombiningClass(Nfc(), c) != 0;
}

// UTF-16 to GBK with marks composed first; appends at `written` in out.
std::size_t EncodeGbkInto(std::u16string_view units, std::string& out,
                          std::size_t written);

std::string EncodeGbk(std::u16string_view units);

}  // namespace tvcheck::internal

#endif  // TVCHECK_TEXT_GBK_ENCODE_H_
