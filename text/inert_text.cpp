// Text from outside made safe to print.
#include "text/inert_text.h"

namespace tvcheck {
namespace {

// Walks byte by byte, not by code point, so multi-byte UTF-8 passes through unchanged; only the
// two-byte C1 forms are taken as one unit.
std::string Replaced(std::string_view utf8, bool keepLineFeeds) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if (byte < 0x20 || byte == 0x7F) {
      // Only LF survives with keepLineFeeds; the CR of a CRLF still becomes a space, so "a\r\nb"
      // gives "a \nb".
      out += byte == '\n' && keepLineFeeds ? '\n' : ' ';
    } else if (byte == 0xC2 && i + 1 < utf8.size() &&
               static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(utf8[i + 1]) <= 0x9F) {
      // U+0080-U+009F: two bytes, one control.
      out += ' ';
      // Skips the trail byte so C2 85 yields a single space.
      ++i;
    } else {
      out += static_cast<char>(byte);
    }
  }
  return out;
}

}  // namespace

std::string InertText(std::string_view utf8) { return Replaced(utf8, false); }

std::string InertLines(std::string_view utf8) { return Replaced(utf8, true); }

}  // namespace tvcheck
