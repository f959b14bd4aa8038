// Percent-encoding of a text for a URL query.
#ifndef TVCHECK_TEXT_URL_ENCODE_H_
#define TVCHECK_TEXT_URL_ENCODE_H_

#include <string>
#include <string_view>

#include "text/text.h"

namespace tvcheck {

// keep: letters, digits, "-" and "." pass unchanged; otherwise every byte is
// escaped. viaUtf8: encode the UTF-8 bytes of the text instead of its GBK
// bytes. Escapes use upper-case hexadecimal digits.
Text UrlEncode(std::string_view text, bool keep = false, bool viaUtf8 = false);

// The bytes as they are (UTF-8, say), for a path segment: RFC 3986's
// unreserved characters (letters, digits, "-", ".", "_" and "~") pass
// unchanged, every other byte ("/" and "%" among them) is escaped in
// upper-case hexadecimal.
std::string UrlEncodeBytes(std::string_view bytes);

}  // namespace tvcheck

#endif  // TVCHECK_TEXT_URL_ENCODE_H_
