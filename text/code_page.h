// Conversion between GBK (code page 936), UTF-8 and UTF-16LE. Never fails:
// malformed input becomes U+FFFD, a character GBK lacks becomes "?".
#ifndef TVCHECK_TEXT_CODE_PAGE_H_
#define TVCHECK_TEXT_CODE_PAGE_H_

#include <string>
#include <string_view>

#include "text/text.h"

namespace tvcheck {

// Code pages by their platform numbers. 65001 is UTF-8; 0, 936 and every
// other number mean GBK, the one code page the system's texts are in.
inline constexpr int kCodePageAnsi = 0;  // the system ANSI code page: GBK
inline constexpr int kCodePageGbk = 936;
inline constexpr int kCodePageUtf8 = 65001;

// The text, read up to its first zero byte in the given code page, as
// UTF-16LE units followed by one zero unit. "" gives empty Bytes.
Bytes AnsiToWide(std::string_view text, int codePage = kCodePageUtf8);

// UTF-16LE units up to the first zero unit, in the given code page; on the
// way to GBK a base character followed by a combining mark is composed first
// where GBK has the composed form.
Text WideToAnsi(const Bytes& wide, int codePage = kCodePageAnsi);

// GBK text to UTF-8 text.
Text AnsiToUtf8(std::string_view text);

// UTF-8 bytes to UTF-16LE units, no terminator.
Bytes Utf8ToWide(const Bytes& utf8);

// UTF-8 bytes to GBK bytes, no terminator; a base character followed by a
// combining mark is composed first where GBK has the composed form.
Bytes Utf8ToAnsi(const Bytes& utf8);

// The same conversions as native strings, for the regex engine. GbkToUtf16
// always gives well-formed UTF-16 (no surrogate without its partner).
std::u16string GbkToUtf16(std::string_view gbk);
Text Utf16ToGbk(std::u16string_view utf16);

// A GBK text from a UTF-8 literal of the source code, for the system's own
// Chinese texts: FromUtf8("更新至：").
Text FromUtf8(std::string_view utf8);
// GBK text to UTF-8 std::string, for showing GBK text through UTF-8 APIs.
std::string ToUtf8(std::string_view gbk);

}  // namespace tvcheck

#endif  // TVCHECK_TEXT_CODE_PAGE_H_
