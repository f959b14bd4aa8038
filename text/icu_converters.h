// ICU converters: this thread's GBK and UTF-8 converters, set to substitute
// rather than fail, and the conversion steps that grow their output.
// Internal to the text library.
#ifndef TVCHECK_TEXT_ICU_CONVERTERS_H_
#define TVCHECK_TEXT_ICU_CONVERTERS_H_

#include <unicode/ucnv.h>
#include <unicode/unorm2.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace tvcheck::internal {

// Windows' own table for code page 936: 0x80 is the euro sign, 0xFF maps to
// U+F8F5 and the user-defined areas map to private use, so bytes round-trip
// the way the rest of the system expects.
inline constexpr char kGbkConverterName[] = "windows-936-2000";
inline constexpr char kUtf8ConverterName[] = "UTF-8";

// Ends the program with the report that ICU's data lacks what is named.
[[noreturn]] void ConverterMissing(const char* name);

// Opening a converter costs far more than a short conversion, so each thread
// keeps its own pair open and resets them before every use. Inline, as the
// conversions ask for them at every stretch.
class ConverterCache {
 public:
  ConverterCache() = default;
  ConverterCache(const ConverterCache&) = delete;
  ConverterCache& operator=(const ConverterCache&) = delete;
  ~ConverterCache();

  UConverter* Gbk() { return Ready(gbk_, kGbkConverterName); }
  UConverter* Utf8() { return Ready(utf8_, kUtf8ConverterName); }

 private:
  static UConverter* Ready(UConverter*& slot, const char* name) {
    if (slot == nullptr) {
      slot = Open(name);
    } else {
      ucnv_reset(slot);
    }
    return slot;
  }
  static UConverter* Open(const char* name);

  UConverter* gbk_ = nullptr;
  UConverter* utf8_ = nullptr;
};

inline ConverterCache& Converters() {
  thread_local ConverterCache cache;
  return cache;
}

inline const UNormalizer2* Nfc() {
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
  if (U_FAILURE(status) || nfc == nullptr) ConverterMissing("NFC");
  return nfc;
}

// Runs an ICU conversion step into out from position `written` on, growing out
// and going on for as long as ICU reports the target full; returns the new
// written count. The step gets the target pointer (which it advances) and its
// limit, and sets the status.
template <typename Units, typename Step>
std::size_t ConvertGrowing(Units& out, std::size_t written, Step step) {
  for (;;) {
    auto* target = out.data() + written;
    auto* const targetStart = target;
    UErrorCode status = U_ZERO_ERROR;
    step(target, out.data() + out.size(), status);
    written += static_cast<std::size_t>(target - targetStart);
    if (status != U_BUFFER_OVERFLOW_ERROR) return written;
    out.resize(out.size() * 2 + 16);
  }
}

// Appends the UTF-16 form of [src, src + size) read through the converter.
void AppendDecoded(UConverter* converter, const char* src, std::size_t size,
                   std::u16string& out);

// Writes the converter's bytes for [src, src + size) into out from position
// `written` on, growing out when needed; returns the new written count.
std::size_t EncodeInto(UConverter* converter, const char16_t* src,
                       std::size_t size, std::string& out, std::size_t written);

std::string Encode(UConverter* converter, std::u16string_view units);

}  // namespace tvcheck::internal

#endif  // TVCHECK_TEXT_ICU_CONVERTERS_H_
