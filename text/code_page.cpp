// Wide and ANSI conversions: the conversions code_page.h offers between GBK,
// UTF-8 and UTF-16LE bytes, made of the converters, the GBK encoder and the
// UTF-8 path beside it (GbkToUtf16 is gbk_decode.cpp's).
#include "text/code_page.h"

#include <bit>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "text/gbk_encode.h"
#include "text/icu_converters.h"
#include "text/utf8_to_gbk.h"

namespace tvcheck {
namespace {

using internal::AppendDecoded;
using internal::Converters;
using internal::Encode;
using internal::EncodeGbk;
using internal::Utf8ToGbk;

bool IsUtf8(int codePage) { return codePage == kCodePageUtf8; }

Bytes UnitsToBytes(std::u16string_view units) {
  std::string bytes(units.size() * 2, '\0');
  if constexpr (std::endian::native == std::endian::little) {
    if (!units.empty()) std::memcpy(bytes.data(), units.data(), bytes.size());
  } else {
    for (std::size_t i = 0; i < units.size(); ++i) {
      bytes[2 * i] = static_cast<char>(units[i] & 0xFF);
      bytes[2 * i + 1] = static_cast<char>(units[i] >> 8);
    }
  }
  return Bytes(std::move(bytes));
}

// The units of UTF-16LE bytes up to, not including, the first zero unit. An
// odd last byte is not a unit and is ignored.
std::u16string UnitsUpToZero(const Bytes& wide) {
  const std::string& bytes = wide.data;
  const std::size_t count = bytes.size() / 2;
  std::u16string units;
  units.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const auto unit = static_cast<char16_t>(
        static_cast<unsigned char>(bytes[2 * i]) |
        (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    if (unit == 0) break;
    units.push_back(unit);
  }
  return units;
}

std::string_view UpToZero(std::string_view text) {
  const std::size_t zero = text.find('\0');
  return zero == std::string_view::npos ? text : text.substr(0, zero);
}

}  // namespace

Bytes AnsiToWide(std::string_view text, int codePage) {
  // The text ends at its terminator, as a NUL-terminated string would.
  text = UpToZero(text);
  if (text.empty()) return Bytes();
  UConverter* converter =
      IsUtf8(codePage) ? Converters().Utf8() : Converters().Gbk();
  std::u16string units;
  AppendDecoded(converter, text.data(), text.size(), units);
  units.push_back(u'\0');
  return UnitsToBytes(units);
}

Text WideToAnsi(const Bytes& wide, int codePage) {
  const std::u16string units = UnitsUpToZero(wide);
  if (units.empty()) return Text();
  if (IsUtf8(codePage)) return Encode(Converters().Utf8(), units);
  return EncodeGbk(units);
}

Text AnsiToUtf8(std::string_view text) {
  return WideToAnsi(AnsiToWide(text, kCodePageGbk), kCodePageUtf8);
}

Bytes Utf8ToWide(const Bytes& utf8) {
  if (utf8.data.empty()) return Bytes();
  std::u16string units;
  AppendDecoded(Converters().Utf8(), utf8.data.data(), utf8.data.size(), units);
  return UnitsToBytes(units);
}

Bytes Utf8ToAnsi(const Bytes& utf8) { return Bytes(Utf8ToGbk(utf8.data)); }

Text Utf16ToGbk(std::u16string_view utf16) {
  if (utf16.empty()) return Text();
  return EncodeGbk(utf16);
}

Text FromUtf8(std::string_view utf8) {
  std::string gbk = Utf8ToGbk(utf8);
  gbk.resize(UpToZero(gbk).size());
  return gbk;
}

std::string ToUtf8(std::string_view gbk) { return AnsiToUtf8(gbk); }

}  // namespace tvcheck
