// The key under which two names of one series compare equal.
#include "text/name_key.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace tvcheck {

namespace {

// The name after NFKC_Casefold without the code points of the categories
// dropped and without any other white space.
std::string FoldedWithout(std::string_view utf8, uint32_t dropped) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfkcCasefold =
      icu::Normalizer2::getNFKCCasefoldInstance(status);
  if (U_FAILURE(status)) return {};
  const icu::UnicodeString folded = nfkcCasefold->normalize(
      icu::UnicodeString::fromUTF8(
          icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size()))),
      status);
  if (U_FAILURE(status)) return {};
  icu::UnicodeString kept;
  for (int32_t i = 0; i < folded.length();) {
    const UChar32 c = folded.char32At(i);
    // Tabs and line breaks are white space too, though not of Z*.
    if ((U_GET_GC_MASK(c) & dropped) == 0 && !u_isUWhiteSpace(c)) {
      kept.append(c);
    }
    i += U16_LENGTH(c);
  }
  std::string key;
  kept.toUTF8String(key);
  return key;
}

}  // namespace

std::string NameKey(std::string_view utf8) {
  return FoldedWithout(utf8, U_GC_Z_MASK | U_GC_P_MASK | U_GC_S_MASK);
}

std::string ExactNameKey(std::string_view utf8) {
  return FoldedWithout(utf8, U_GC_Z_MASK);
}

}  // namespace tvcheck
