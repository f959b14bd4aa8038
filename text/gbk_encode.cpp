// Encoding to GBK: a base character followed by a combining mark becomes
// the precomposed character GBK can write.
#include "text/gbk_encode.h"

#include <unicode/utf16.h>

namespace tvcheck::internal {
namespace {

bool HasCombiningMark(std::u16string_view units) {
  const std::size_t size = units.size();
  for (std::size_t i = 0; i < size;) {
    if (CannotBeMark(units[i])) {
      ++i;
      continue;
    }
    UChar32 c;
    U16_NEXT(units.data(), i, size, c);
    if (IsCombiningMark(c)) return true;
  }
  return false;
}

bool GbkHas(UChar32 c) {
  char16_t units[2];
  std::size_t length = 0;
  U16_APPEND_UNSAFE(units, length, c);
  UConverter* gbk = Converters().Gbk();
  char bytes[8];
  UErrorCode status = U_ZERO_ERROR;
  int32_t count = ucnv_fromUChars(gbk, bytes, sizeof bytes,
                                  reinterpret_cast<const UChar*>(units),
                                  static_cast<int32_t>(length), &status);
  return U_SUCCESS(status) && !(count == 1 && bytes[0] == '?');
}

// A base character followed by a combining mark becomes the precomposed
// character when Unicode has one and GBK can write it; otherwise both stay
// as they are. Only such pairs are composed, not the whole text to NFC: NFC
// would also fold compatibility ideographs (U+FA0C, ...) that GBK encodes
// apart from their unified twins.
std::u16string ComposeMarks(std::u16string_view units) {
  const UNormalizer2* nfc = Nfc();
  std::u16string out;
  out.reserve(units.size());
  auto append = [&out](UChar32 c) {
    if (U_IS_BMP(c)) {
      out.push_back(static_cast<char16_t>(c));
    } else {
      out.push_back(static_cast<char16_t>(U16_LEAD(c)));
      out.push_back(static_cast<char16_t>(U16_TRAIL(c)));
    }
  };
  UChar32 pending = -1;
  const std::size_t size = units.size();
  for (std::size_t i = 0; i < size;) {
    UChar32 c;
    U16_NEXT(units.data(), i, size, c);
    if (pending >= 0 && IsCombiningMark(c)) {
      UChar32 composed = unorm2_composePair(nfc, pending, c);
      if (composed >= 0 && GbkHas(composed)) {
        pending = composed;
        continue;
      }
    }
    if (pending >= 0) append(pending);
    pending = c;
  }
  if (pending >= 0) append(pending);
  return out;
}

}  // namespace

std::size_t EncodeGbkInto(std::u16string_view units, std::string& out,
                          std::size_t written) {
  if (HasCombiningMark(units)) {
    std::u16string composed = ComposeMarks(units);
    return EncodeInto(Converters().Gbk(), composed.data(), composed.size(), out,
                      written);
  }
  return EncodeInto(Converters().Gbk(), units.data(), units.size(), out,
                    written);
}

std::string EncodeGbk(std::u16string_view units) {
  std::string out(units.size() * 2 + 1, '\0');
  out.resize(EncodeGbkInto(units, out, 0));
  return out;
}

}  // namespace tvcheck::internal
