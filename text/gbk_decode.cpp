// GBK decoding: GbkToUtf16 through a table of every two-byte character,
// with vector paths for ASCII, and the converter for whatever the table
// cannot answer.
#include <unicode/utf16.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "text/code_page.h"
#include "text/cpu_features.h"
#include "text/icu_converters.h"
#include "text/text_internal.h"

namespace tvcheck {
namespace internal {

std::size_t gbkPairTableFrom = 16 * 1024;

}  // namespace internal

namespace {

using internal::AppendDecoded;
using internal::Converters;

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

}  // namespace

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

}  // namespace tvcheck
