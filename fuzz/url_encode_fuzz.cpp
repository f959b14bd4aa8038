// UrlEncode with fuzzed texts: the output holds only "-", ".", digits,
// letters and "%XX" escapes (upper-case hexadecimal), and decoding it gives
// back the bytes encoded: the text itself, or its UTF-8 form with viaUtf8.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_input.h"
#include "text/code_page.h"
#include "text/url_encode.h"

namespace tvcheck::fuzz {
namespace {

bool Kept(char c) {
  return c == '-' || c == '.' || (c >= '0' && c <= '9') ||
         (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;  // lower case is not allowed either
}

void Check(const std::string& text, bool keep, bool viaUtf8) {
  const Text encoded = UrlEncode(text, keep, viaUtf8);
  const std::string source = viaUtf8 ? AnsiToUtf8(text) : text;
  std::string decoded;
  for (std::size_t i = 0; i < encoded.size();) {
    if (encoded[i] == '%') {
      FUZZ_CHECK(encoded.size() - i >= 3);
      const int high = HexDigit(encoded[i + 1]);
      const int low = HexDigit(encoded[i + 2]);
      FUZZ_CHECK(high >= 0 && low >= 0);
      const char byte = static_cast<char>(high * 16 + low);
      // With keep, a byte that may pass unchanged is never escaped.
      FUZZ_CHECK(!keep || !Kept(byte));
      decoded.push_back(byte);
      i += 3;
    } else {
      FUZZ_CHECK(keep && Kept(encoded[i]));
      decoded.push_back(encoded[i]);
      ++i;
    }
  }
  FUZZ_CHECK(decoded == source);
}

}  // namespace
}  // namespace tvcheck::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace tvcheck::fuzz;
  FuzzInput input(data, size);
  const std::string text = input.RestText();
  for (const bool keep : {false, true}) {
    for (const bool viaUtf8 : {false, true}) Check(text, keep, viaUtf8);
  }
  return 0;
}
