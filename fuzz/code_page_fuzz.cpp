// Code-page conversion with fuzzed bytes.
// - Valid GBK survives GBK -> UTF-8 -> GBK (and the UTF-16 paths) unchanged.
//   Valid GBK here is what the generator below makes: ASCII 0x01-0x7F and
//   two-byte characters with a lead 0x81-0xFE and a trail 0x40-0xFE other
//   than 0x7F. Code page 936 maps every such pair to one Unicode character
//   (the user-defined areas to the Private Use Area) and back, so the round
//   trip is the identity for all of them. The single byte 0x80 is left out:
//   the text library walks it as a lead byte.
// - Arbitrary bytes never fail: every routine gives well-formed output in its
//   target encoding, and zero bytes/units stay where the rules keep them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_input.h"
#include "text/code_page.h"
#include "text/text.h"

namespace tvcheck::fuzz {
namespace {

bool ValidUtf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    std::size_t extra = 0;
    std::uint32_t code = 0;
    if (b < 0x80) {
      ++i;
      continue;
    } else if (b >= 0xC2 && b <= 0xDF) {
      extra = 1;
      code = b & 0x1Fu;
    } else if (b >= 0xE0 && b <= 0xEF) {
      extra = 2;
      code = b & 0x0Fu;
    } else if (b >= 0xF0 && b <= 0xF4) {
      extra = 3;
      code = b & 0x07u;
    } else {
      return false;
    }
    if (bytes.size() - i <= extra) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto c = static_cast<unsigned char>(bytes[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      code = (code << 6) | (c & 0x3Fu);
    }
    const std::uint32_t least[] = {0, 0x80, 0x800, 0x10000};
    if (code < least[extra] || code > 0x10FFFF ||
        (code >= 0xD800 && code <= 0xDFFF)) {
      return false;
    }
    i += extra + 1;
  }
  return true;
}

// Well-formed code page 936 output: single bytes below 0x81 (0x80 is the
// euro sign) and 0xFF (U+F8F5 of the Private Use Area), two-byte characters
// with a lead 0x81-0xFE and a trail 0x40-0xFE other than 0x7F.
bool WellFormedGbk(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead <= 0x80 || lead == 0xFF) {
      ++i;
      continue;
    }
    if (i + 1 == bytes.size()) return false;
    const auto trail = static_cast<unsigned char>(bytes[i + 1]);
    if (trail < 0x40 || trail == 0x7F || trail == 0xFF) return false;
    i += 2;
  }
  return true;
}

std::u16string Units(std::string_view utf16le) {
  std::u16string units;
  for (std::size_t i = 0; i + 1 < utf16le.size(); i += 2) {
    units.push_back(static_cast<char16_t>(
        static_cast<unsigned char>(utf16le[i]) |
        (static_cast<unsigned char>(utf16le[i + 1]) << 8)));
  }
  return units;
}

bool ValidUtf16(std::u16string_view units) {
  for (std::size_t i = 0; i < units.size(); ++i) {
    if (units[i] >= 0xD800 && units[i] <= 0xDBFF) {
      if (i + 1 == units.size() || units[i + 1] < 0xDC00 ||
          units[i + 1] > 0xDFFF) {
        return false;
      }
      ++i;
    } else if (units[i] >= 0xDC00 && units[i] <= 0xDFFF) {
      return false;
    }
  }
  return true;
}

template <typename String>
std::size_t Zeros(const String& s) {
  std::size_t zeros = 0;
  for (auto c : s) zeros += c == 0 ? 1 : 0;
  return zeros;
}

// Valid GBK from arbitrary bytes: a byte below 0x80 is an ASCII character
// (0 becomes "0"), a byte of 0x80 or more and the next one pick a lead and a
// trail.
std::string ValidGbk(std::string_view raw) {
  std::string gbk;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const auto b = static_cast<unsigned char>(raw[i]);
    if (b < 0x80) {
      gbk.push_back(b == 0 ? '0' : static_cast<char>(b));
      continue;
    }
    const unsigned next =
        i + 1 < raw.size() ? static_cast<unsigned char>(raw[++i]) : 0;
    const unsigned lead = 0x81 + (b - 0x80u + next * 128u) % 126u;
    unsigned trail = 0x40 + next % 190u;  // 0x40..0xFD, then skip 0x7F
    if (trail >= 0x7F) ++trail;
    gbk.push_back(static_cast<char>(lead));
    gbk.push_back(static_cast<char>(trail));
  }
  return gbk;
}

void CheckValidGbkRoundTrip(const std::string& gbk) {
  const Text utf8 = AnsiToUtf8(gbk);
  FUZZ_CHECK(ValidUtf8(utf8));
  FUZZ_CHECK(Utf8ToAnsi(Bytes(utf8)).data == gbk);
  FUZZ_CHECK(FromUtf8(ToUtf8(gbk)) == gbk);
  const std::u16string utf16 = GbkToUtf16(gbk);
  FUZZ_CHECK(ValidUtf16(utf16));
  FUZZ_CHECK(Zeros(utf16) == 0);
  FUZZ_CHECK(Utf16ToGbk(utf16) == gbk);
  // Through terminated UTF-16 bytes, in both code page spellings of GBK.
  const Bytes wide = AnsiToWide(gbk, kCodePageGbk);
  FUZZ_CHECK(WideToAnsi(wide, kCodePageGbk) == gbk);
  FUZZ_CHECK(WideToAnsi(wide) == gbk);
  FUZZ_CHECK(WideToAnsi(wide, kCodePageUtf8) == utf8);
  if (!gbk.empty()) {
    FUZZ_CHECK(Units(wide.data) == utf16 + u'\0');
  } else {
    FUZZ_CHECK(wide.data.empty());
  }
}

void CheckArbitraryBytes(const std::string& raw) {
  // As UTF-8 bytes (zero bytes included).
  const Bytes wideNoEnd = Utf8ToWide(Bytes(raw));
  FUZZ_CHECK(wideNoEnd.data.size() % 2 == 0);
  const std::u16string units = Units(wideNoEnd.data);
  FUZZ_CHECK(ValidUtf16(units));
  FUZZ_CHECK(Zeros(units) == Zeros(raw));
  const Bytes gbk = Utf8ToAnsi(Bytes(raw));
  FUZZ_CHECK(WellFormedGbk(gbk.data));
  FUZZ_CHECK(Zeros(gbk.data) == Zeros(raw));
  FUZZ_CHECK(raw.empty() == gbk.data.empty());

  // As a text: read up to its first zero byte.
  const std::string text = raw.substr(0, raw.find('\0'));
  const Text utf8 = AnsiToUtf8(text);
  FUZZ_CHECK(ValidUtf8(utf8));
  FUZZ_CHECK(Zeros(utf8) == 0);
  FUZZ_CHECK(text.empty() == utf8.empty());
  FUZZ_CHECK(ValidUtf8(ToUtf8(text)));
  FUZZ_CHECK(WellFormedGbk(FromUtf8(text)));
  const std::u16string utf16 = GbkToUtf16(text);
  FUZZ_CHECK(ValidUtf16(utf16));
  FUZZ_CHECK(WellFormedGbk(Utf16ToGbk(utf16)));
  for (const int codePage : {kCodePageAnsi, kCodePageGbk, kCodePageUtf8}) {
    const Bytes wide = AnsiToWide(text, codePage);
    if (text.empty()) {
      FUZZ_CHECK(wide.data.empty());
      continue;
    }
    // Terminated units; nothing follows the terminator.
    const std::u16string wideUnits = Units(wide.data);
    FUZZ_CHECK(wide.data.size() % 2 == 0 && !wideUnits.empty());
    FUZZ_CHECK(wideUnits.back() == u'\0' && Zeros(wideUnits) >= 1);
    FUZZ_CHECK(ValidUtf16(wideUnits));
  }

  // As UTF-16LE units, read up to the first zero unit.
  const Bytes asWide(raw);
  const Text toGbk = WideToAnsi(asWide, kCodePageGbk);
  FUZZ_CHECK(Zeros(toGbk) == 0);
  FUZZ_CHECK(WellFormedGbk(toGbk));
  const Text toUtf8 = WideToAnsi(asWide, kCodePageUtf8);
  FUZZ_CHECK(Zeros(toUtf8) == 0);
  FUZZ_CHECK(ValidUtf8(toUtf8));
  const std::u16string rawUnits = Units(raw);
  FUZZ_CHECK(WellFormedGbk(Utf16ToGbk(rawUnits)));
}

}  // namespace
}  // namespace tvcheck::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace tvcheck::fuzz;
  const std::string raw(reinterpret_cast<const char*>(data), size);
  CheckValidGbkRoundTrip(ValidGbk(raw));
  CheckArbitraryBytes(raw);
  return 0;
}
