#include "text/code_page.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>
#include <unicode/unorm2.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include "text/cpu_features.h"
#include "text/fatal_error.h"
#include "text/text_internal.h"

namespace tvcheck {
namespace internal {

std::size_t gbkPairTableFrom = 16 * 1024;

}  // namespace internal

namespace {

// Windows' own table for code page 936: 0x80 is the euro sign, 0xFF maps to
// U+F8F5 and the user-defined areas map to private use, so bytes round-trip
// the way the rest of the system expects.
constexpr char kGbkConverterName[] = "windows-936-2000";
constexpr char kUtf8ConverterName[] = "UTF-8";

// "无法找到指定DLL库文件“%s”中的输出命令“%s”", split around the two fields.
constexpr char kBindFailedHead[] =
    "\xCE\xDE\xB7\xA8\xD5\xD2\xB5\xBD\xD6\xB8\xB6\xA8"
    "DLL\xBF\xE2\xCE\xC4\xBC\xFE\xA1\xB0";
constexpr char kBindFailedMiddle[] =
    "\xA1\xB1\xD6\xD0\xB5\xC4\xCA\xE4\xB3\xF6\xC3\xFC\xC1\xEE\xA1\xB0";
constexpr char kBindFailedTail[] = "\xA1\xB1";

[[noreturn]] void ConverterMissing(const char* name) {
  std::string message = kBindFailedHead;
  message += "icuuc";
  message += kBindFailedMiddle;
  message += name;
  message += kBindFailedTail;
  FatalError(message);
}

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

UConverter* OpenConverter(const char* name) {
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

// Opening a converter costs far more than a short conversion, so each thread
// keeps its own pair open and resets them before every use.
class ConverterCache {
 public:
  ConverterCache() = default;
  ConverterCache(const ConverterCache&) = delete;
  ConverterCache& operator=(const ConverterCache&) = delete;
  ~ConverterCache() {
    if (gbk_ != nullptr) ucnv_close(gbk_);
    if (utf8_ != nullptr) ucnv_close(utf8_);
  }

  UConverter* Gbk() { return Ready(gbk_, kGbkConverterName); }
  UConverter* Utf8() { return Ready(utf8_, kUtf8ConverterName); }

 private:
  static UConverter* Ready(UConverter*& slot, const char* name) {
    if (slot == nullptr) {
      slot = OpenConverter(name);
    } else {
      ucnv_reset(slot);
    }
    return slot;
  }

  UConverter* gbk_ = nullptr;
  UConverter* utf8_ = nullptr;
};

ConverterCache& Converters() {
  thread_local ConverterCache cache;
  return cache;
}

const UNormalizer2* Nfc() {
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
  if (U_FAILURE(status) || nfc == nullptr) ConverterMissing("NFC");
  return nfc;
}

bool IsUtf8(int codePage) { return codePage == kCodePageUtf8; }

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

// Writes the converter's bytes for [src, src + size) into out from position
// `written` on, growing out when needed; returns the new written count.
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

// Code points that are never combining marks: below U+0300, the CJK
// ideograph blocks (nearly all of a Chinese page) and Hangul syllables.
bool CannotBeMark(UChar32 c) {
  return c < 0x300 || (c >= 0x3400 && c < 0xA000) ||
         (c >= 0xAC00 && c < 0xD7A4);
}

// A mark that attaches to the character before it (non-zero combining
// class).
bool IsCombiningMark(UChar32 c) {
  return !CannotBeMark(c) && unorm2_getCombiningClass(Nfc(), c) != 0;
}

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

// UTF-16 to GBK with marks composed first; appends at `written` in out.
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

// An ASCII run this long ends a stretch handed to ICU; shorter runs between
// Chinese characters ride along with it.
constexpr std::size_t kMinAsciiRun = 48;
// Stretches longer than this are cut at the next ASCII byte, which keeps the
// UTF-16 scratch buffer small on pages that are mostly Chinese.
constexpr std::size_t kMaxStretch = 16 * 1024;

std::size_t SkipAscii(const char* p, std::size_t i, std::size_t n) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
  while (i + 8 <= n) {
    std::uint64_t word;
    std::memcpy(&word, p + i, 8);
    const std::uint64_t high = word & kHighBits;
    if (high != 0) {
      if constexpr (std::endian::native == std::endian::little) {
        return i + static_cast<std::size_t>(std::countr_zero(high) / 8);
      } else {
        break;
      }
    }
    i += 8;
  }
  while (i < n && static_cast<unsigned char>(p[i]) < 0x80) ++i;
  return i;
}

struct Stretch {
  std::size_t end;
  // Well-formed UTF-8 without combining marks: ICU may convert it straight
  // to GBK, with nothing to compose and no malformed bytes to replace.
  bool plain;
};

// The stretch that starts with the non-ASCII byte at `first` ends at the
// start of the next long ASCII run, at an ASCII byte once the stretch is
// long, or at the end of the input. Cutting before an ASCII byte is safe both
// for UTF-8 decoding (an ASCII byte ends any partial sequence) and for
// composing (a mark after it belongs to it).
Stretch ScanStretch(const char* text, std::size_t first, std::size_t n) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  bool plain = true;
  for (std::size_t k = first; k < n;) {
    if (p[k] < 0x80) {
      const std::size_t runEnd = SkipAscii(text, k, n);
      if (runEnd - k >= kMinAsciiRun || k - first >= kMaxStretch) {
        return {k, plain};
      }
      k = runEnd;
      continue;
    }
    if (!plain) {
      ++k;
      continue;
    }
    // Leads 0xE4 to 0xE9 start U+4000 to U+9FFF: ideographs and symbols,
    // never marks. They make up most of a Chinese page.
    if (p[k] >= 0xE4 && p[k] <= 0xE9 && k + 2 < n &&
        (p[k + 1] & 0xC0) == 0x80 && (p[k + 2] & 0xC0) == 0x80) {
      k += 3;
      continue;
    }
    // ICU's walk takes only well-formed sequences; anything else gives a
    // negative code point.
    UChar32 c = 0;
    std::size_t next = k;
    U8_NEXT(p, next, n, c);
    if (c < 0 || IsCombiningMark(c)) {
      plain = false;
      ++k;
    } else {
      k = next;
    }
  }
  return {n, plain};
}

// Plain UTF-8 straight to GBK: ICU's direct path, much faster than going
// through UTF-16 ourselves.
std::size_t ConvertPlainInto(const char* src, std::size_t size,
                             std::string& out, std::size_t written) {
  UConverter* gbk = Converters().Gbk();
  UConverter* utf8 = Converters().Utf8();
  UChar pivot[1024];
  UChar* pivotSource = pivot;
  UChar* pivotTarget = pivot;
  const char* source = src;
  return ConvertGrowing(
      out, written, [&](char*& target, char* targetLimit, UErrorCode& status) {
        ucnv_convertEx(gbk, utf8, &target, targetLimit, &source, src + size,
                       pivot, &pivotSource, &pivotTarget,
                       pivot + std::size(pivot), false, true, &status);
      });
}

// UTF-8 to GBK. ASCII runs are copied as they are (both encodings agree on
// them); everything else goes to ICU a stretch at a time, through UTF-16 of
// our own only when it holds a combining mark or malformed bytes.
std::string Utf8ToGbk(std::string_view utf8) {
  const char* p = utf8.data();
  const std::size_t n = utf8.size();
  // GBK never needs more bytes than UTF-8 for the same characters, and
  // malformed input turns into one "?" for at least one byte.
  std::string out(n, '\0');
  std::size_t written = 0;
  thread_local std::u16string scratch;
  std::size_t i = 0;
  while (i < n) {
    const std::size_t j = SkipAscii(p, i, n);
    if (j == n) {
      if (written + (n - i) > out.size()) out.resize(written + (n - i));
      std::memcpy(out.data() + written, p + i, n - i);
      written += n - i;
      break;
    }
    // The ASCII byte just before a non-ASCII one may be the base of a
    // combining mark, so it goes along with the stretch.
    const std::size_t start = j > i ? j - 1 : i;
    if (written + (start - i) > out.size()) out.resize(written + (start - i));
    std::memcpy(out.data() + written, p + i, start - i);
    written += start - i;
    const Stretch stretch = ScanStretch(p, j, n);
    if (stretch.plain) {
      written = ConvertPlainInto(p + start, stretch.end - start, out, written);
    } else {
      scratch.clear();
      AppendDecoded(Converters().Utf8(), p + start, stretch.end - start,
                    scratch);
      written = EncodeGbkInto(scratch, out, written);
    }
    i = stretch.end;
  }
  out.resize(written);
  if (scratch.capacity() > 4 * kMaxStretch) scratch = std::u16string();
  return out;
}

// The unit of every two-byte character that the converter decodes to one
// unit of its own, indexed by PairIndex; 0 where the pair needs the
// converter (a lead byte that is a character by itself, an illegal or
// unassigned pair). Asked of the converter once per process, pair by pair,
// so the answers are the converter's own.
constexpr std::size_t PairIndex(unsigned char lead, unsigned char trail) {
  return static_cast<std::size_t>(lead - 0x80) * 256 + trail;
}

const char16_t* PairUnits() {
  static const std::unique_ptr<char16_t[]> table = [] {
    auto built = std::make_unique<char16_t[]>(128 * 256);
    UConverter* gbk = Converters().Gbk();
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
      // No trail byte below 0x40 makes a pair with any lead.
      for (int trail = 0x40; trail <= 0xFF; ++trail) {
        const char pair[2] = {static_cast<char>(lead),
                              static_cast<char>(trail)};
        UChar unit[4];
        UErrorCode status = U_ZERO_ERROR;
        const int32_t count = ucnv_toUChars(gbk, unit, 4, pair, 2, &status);
        if (U_SUCCESS(status) && count == 1 && unit[0] >= 0x80 &&
            unit[0] != 0xFFFD && !U16_IS_SURROGATE(unit[0])) {
          built[PairIndex(static_cast<unsigned char>(lead),
                          static_cast<unsigned char>(trail))] =
              static_cast<char16_t>(unit[0]);
        }
      }
    }
    return built;
  }();
  return table.get();
}

// Widens the ASCII bytes at the start of src[0, n) into dst, which has room
// for n units; returns how many there were.
std::size_t WidenAsciiScalar(const unsigned char* src, std::size_t n,
                             char16_t* dst) {
  std::size_t i = 0;
  while (i < n && src[i] < 0x80) {
    dst[i] = src[i];
    ++i;
  }
  return i;
}

#if defined(__x86_64__)

// Widens sixteen bytes to sixteen units, all stored whatever they are, and
// returns the mask of the bytes that are not ASCII.
inline unsigned WidenSixteen(const unsigned char* src, char16_t* dst) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst),
                   _mm_unpacklo_epi8(chunk, zero));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 8),
                   _mm_unpackhi_epi8(chunk, zero));
  return static_cast<unsigned>(_mm_movemask_epi8(chunk));
}

std::size_t WidenAsciiSse2(const unsigned char* src, std::size_t n,
                           char16_t* dst) {
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    // Units past the first non-ASCII byte are written over afterwards.
    const unsigned high = WidenSixteen(src + i, dst + i);
    if (high != 0) return i + static_cast<std::size_t>(std::countr_zero(high));
  }
  return i + WidenAsciiScalar(src + i, n - i, dst + i);
}

__attribute__((target("avx2"))) std::size_t WidenAsciiAvx2(
    const unsigned char* src, std::size_t n, char16_t* dst) {
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256i chunk =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i),
                        _mm256_cvtepu8_epi16(_mm256_castsi256_si128(chunk)));
    _mm256_storeu_si256(
        reinterpret_cast<__m256i*>(dst + i + 16),
        _mm256_cvtepu8_epi16(_mm256_extracti128_si256(chunk, 1)));
    const auto high = static_cast<std::uint32_t>(_mm256_movemask_epi8(chunk));
    if (high != 0) return i + static_cast<std::size_t>(std::countr_zero(high));
  }
  return i + WidenAsciiSse2(src + i, n - i, dst + i);
}

#endif

std::size_t WidenAscii(const unsigned char* src, std::size_t n, char16_t* dst) {
#if defined(__x86_64__)
  return internal::HasAvx2() ? WidenAsciiAvx2(src, n, dst)
                             : WidenAsciiSse2(src, n, dst);
#else
  return WidenAsciiScalar(src, n, dst);
#endif
}

// The decoded text is well-formed UTF-16 whatever the converter gives back:
// a surrogate without its partner in units[from, end) becomes U+FFFD.
void ReplaceLoneSurrogates(std::u16string& units, std::size_t from) {
  const std::size_t size = units.size();
  for (std::size_t k = from; k < size; ++k) {
    if (!U16_IS_SURROGATE(units[k])) continue;
    if (U16_IS_LEAD(units[k]) && k + 1 < size && U16_IS_TRAIL(units[k + 1])) {
      ++k;
    } else {
      units[k] = 0xFFFD;
    }
  }
}

// The units of text in which every byte of 0x80 or more starts a two-byte
// character with a single unit of its own in the pair table (nearly every
// real page), written to out (room for one unit per byte); their count, or
// kNotPlain when some character needs the converter. The pairs are not
// checked one by one: on mixed pages the checks cost more than the lookups.
constexpr std::size_t kNotPlain = static_cast<std::size_t>(-1);

std::size_t DecodePlain(const unsigned char* bytes, std::size_t length,
                        const char16_t* pairs, char16_t* out) {
  std::size_t i = 0;
  std::size_t written = 0;
  char16_t missing = 1;  // stays non-zero while every pair has a unit
  auto pairRun = [&] {
    do {
      if (i + 1 >= length) return false;  // a lead byte without its trail
      const char16_t unit = pairs[PairIndex(bytes[i], bytes[i + 1])];
      missing = static_cast<char16_t>(missing & (unit != 0));
      out[written++] = unit;
      i += 2;
    } while (i < length && bytes[i] >= 0x80);
    return true;
  };
#if defined(__x86_64__)
  while (i + 16 <= length) {
    // Only the ASCII units among the sixteen stored count.
    const unsigned high = WidenSixteen(bytes + i, out + written);
    if (high == 0) {
      i += 16;
      written += 16;
      continue;
    }
    const auto ascii = static_cast<std::size_t>(std::countr_zero(high));
    i += ascii;
    written += ascii;
    if (!pairRun()) return kNotPlain;
  }
#endif
  while (i < length) {
    if (bytes[i] < 0x80) {
      out[written++] = bytes[i++];
    } else if (!pairRun()) {
      return kNotPlain;
    }
  }
  return missing != 0 ? written : kNotPlain;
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

std::u16string GbkToUtf16(std::string_view gbk) {
  std::u16string units;
  if (gbk.empty()) return units;
  if (gbk.size() < internal::gbkPairTableFrom) {
    AppendDecoded(Converters().Gbk(), gbk.data(), gbk.size(), units);
    ReplaceLoneSurrogates(units, 0);
    return units;
  }
  const auto* bytes = reinterpret_cast<const unsigned char*>(gbk.data());
  const std::size_t length = gbk.size();
  const char16_t* pairs = PairUnits();
  // One unit per byte is enough for everything but the converter's stretches,
  // which make room for themselves.
  units.resize(length);
  const std::size_t plain = DecodePlain(bytes, length, pairs, units.data());
  if (plain != kNotPlain) {
    units.resize(plain);
    return units;
  }
  char16_t* out = units.data();
  std::size_t written = 0;
  std::size_t i = 0;
  while (i < length) {
    if (bytes[i] < 0x80) {
      const std::size_t ascii =
          WidenAscii(bytes + i, length - i, out + written);
      i += ascii;
      written += ascii;
      continue;
    }
    // Two-byte characters, one after another.
    while (i + 1 < length && bytes[i] >= 0x80) {
      const char16_t unit = pairs[PairIndex(bytes[i], bytes[i + 1])];
      if (unit == 0) break;
      out[written++] = unit;
      i += 2;
    }
    if (i >= length || bytes[i] < 0x80) continue;
    // Anything else goes to the converter up to the first ASCII byte that
    // follows an ASCII byte: whatever the bytes before it were, a decoder is
    // back at a character start there.
    std::size_t end = i + 1;
    while (end < length && !(bytes[end] < 0x80 && bytes[end - 1] < 0x80)) {
      ++end;
    }
    units.resize(written);
    AppendDecoded(Converters().Gbk(), gbk.data() + i, end - i, units);
    ReplaceLoneSurrogates(units, written);
    written = units.size();
    units.resize(written + (length - end));
    out = units.data();
    i = end;
  }
  units.resize(written);
  return units;
}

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
