// ICU converters: opened once per thread with the substitutions the system
// expects, and the conversion steps on them.
#include "text/icu_converters.h"

#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>

#include <cstring>

#include "text/fatal_error.h"

namespace tvcheck::internal {
namespace {

// "无法找到指定DLL库文件“%s”中的输出命令“%s”", split around the two fields.
constexpr char kBindFailedHead[] =
    "\xCE\xDE\xB7\xA8\xD5\xD2\xB5\xBD\xD6\xB8\xB6\xA8"
    "DLL\xBF\xE2\xCE\xC4\xBC\xFE\xA1\xB0";
constexpr char kBindFailedMiddle[] =
    "\xA1\xB1\xD6\xD0\xB5\xC4\xCA\xE4\xB3\xF6\xC3\xFC\xC1\xEE\xA1\xB0";
constexpr char kBindFailedTail[] = "\xA1\xB1";

}  // namespace

void ConverterMissing(const char* name) {
  std::string message = kBindFailedHead;
  message += "icuuc";
  message += kBindFailedMiddle;
  message += name;
  message += kBindFailedTail;
  FatalError(message);
}

namespace {

// Writes the converter's substitution for every character it cannot write.
// ICU's own substitution callback silently drops default-ignorable
// characters such as U+FEFF instead; here they turn into "?" like any other
// character GBK lacks.
void SubstituteEveryCharacter(const void* /*context*/,
                              UConverterFromUnicodeArgs* args,
                              const UChar* /*codeUnits*/, int32_t /*length*/,
                              UChar32 /*codePoint*/,
                              UConverterCallbackReason reason,
                              UErrorCode* status) {
  if (reason != UCNV_UNASSIGNED && reason != UCNV_ILLEGAL &&
      reason != UCNV_IRREGULAR) {
    return;
  }
  *status = U_ZERO_ERROR;
  ucnv_cbFromUWriteSub(args, 0, status);
}

}  // namespace

UConverter* ConverterCache::Open(const char* name) {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* converter = ucnv_open(name, &status);
  if (U_FAILURE(status) || converter == nullptr) ConverterMissing(name);
  // Malformed input becomes U+FFFD on the way in; a character the target
  // lacks becomes the substitution character on the way out.
  ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_SUBSTITUTE, nullptr,
                      nullptr, nullptr, &status);
  ucnv_setFromUCallBack(converter, SubstituteEveryCharacter, nullptr, nullptr,
                        nullptr, &status);
  if (std::strcmp(name, kGbkConverterName) == 0) {
    ucnv_setSubstChars(converter, "?", 1, &status);
  }
  if (U_FAILURE(status)) ConverterMissing(name);
  return converter;
}

ConverterCache::~ConverterCache() {
  if (gbk_ != nullptr) ucnv_close(gbk_);
  if (utf8_ != nullptr) ucnv_close(utf8_);
}

void AppendDecoded(UConverter* converter, const char* src, std::size_t size,
                   std::u16string& out) {
  const std::size_t written = out.size();
  // Never more units than bytes, whatever the input.
  out.resize(written + size + 1);
  const char* source = src;
  out.resize(ConvertGrowing(
      out, written,
      [&](UChar*& target, UChar* targetLimit, UErrorCode& status) {
        ucnv_toUnicode(converter, &target, targetLimit, &source, src + size,
                       nullptr, true, &status);
      }));
}

std::size_t EncodeInto(UConverter* converter, const char16_t* src,
                       std::size_t size, std::string& out,
                       std::size_t written) {
  const UChar* source = src;
  return ConvertGrowing(
      out, written, [&](char*& target, char* targetLimit, UErrorCode& status) {
        ucnv_fromUnicode(converter, &target, targetLimit, &source, src + size,
                         nullptr, true, &status);
      });
}

std::string Encode(UConverter* converter, std::u16string_view units) {
  std::string out(units.size() * 2 + 1, '\0');
  out.resize(EncodeInto(converter, units.data(), units.size(), out, 0));
  return out;
}

}  // namespace tvcheck::internal
