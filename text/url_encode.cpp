// Percent-encoding of a text for a URL query.
#include "text/url_encode.h"

#include <cstdint>

#include "text/code_page.h"

namespace tvcheck {
namespace {

// "-", ".", the digits and the ASCII letters.
bool IsKept(std::uint8_t byte) {
  return (byte >= 0x2D && byte <= 0x39 && byte != 0x2F) ||
         (byte >= 0x41 && byte <= 0x5A) || (byte >= 0x61 && byte <= 0x7A);
}

}  // namespace

Text UrlEncode(std::string_view text, bool keep, bool viaUtf8) {
  const Bytes bytes =
      viaUtf8 ? TextToBytes(AnsiToUtf8(text)) : TextToBytes(text);
  const int length = BytesLength(bytes);
  Text encoded;
  encoded.reserve(static_cast<std::size_t>(length) * 3);
  for (int i = 1; i <= length; ++i) {
    const std::uint8_t byte = ByteAt(bytes, i);
    Text digits = ToHexText(byte);
    if (TextLength(digits) < 2) digits = JoinText("0", digits);
    if (keep && IsKept(byte)) {
      encoded += CharFromCode(byte);
    } else {
      encoded += '%';
      encoded += digits;
    }
  }
  return encoded;
}

std::string UrlEncodeBytes(std::string_view bytes) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(bytes.size() * 3);
  for (const char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    // RFC 3986's unreserved characters: a URI producer should not encode
    // them, and a server may route on the raw path.
    if (IsKept(byte) || c == '_' || c == '~') {
      encoded += c;
    } else {
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 0xF];
    }
  }
  return encoded;
}

}  // namespace tvcheck
