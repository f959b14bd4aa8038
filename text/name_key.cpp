// The key under which two names of one series compare equal.
#include "text/name_key.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace tvcheck {

std::string NameKey(std::string_view utf8) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfkcCasefold =
      icu::Normalizer2::getNFKCCasefoldInstance(status);
  if (U_FAILURE(status)) return {};
  const icu::UnicodeString folded = nfkcCasefold->normalize(
      icu::UnicodeString::fromUTF8(
          icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size()))),
      status);
  if (U_FAILURE(status)) return {};
  constexpr uint32_t kDropped = U_GC_Z_MASK | U_GC_P_MASK | U_GC_S_MASK;
  icu::UnicodeString kept;
  for (int32_t i = 0; i < folded.length();) {
    const UChar32 c = folded.char32At(i);
    // Tabs and line breaks are white space too, though not of Z*.
    if ((U_GET_GC_MASK(c) & kDropped) == 0 && !u_isUWhiteSpace(c)) {
      kept.append(c);
    }
    i += U16_LENGTH(c);
  }
  std::string key;
  kept.toUTF8String(key);
  return key;
}

}  // namespace tvcheck
