// The leading-literal prefilter: finding the literal in a pattern, and its
// places in a subject, with AVX2 where the machine has it.
#include "regex/leading_literal.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <bit>
#include <cstdint>

#include "text/cpu_features.h"

namespace tvcheck::internal {
namespace {

bool IsLowerAscii(char16_t unit) { return unit >= u'a' && unit <= u'z'; }

bool UnitMatches(char16_t unit, char16_t literal, bool fold) {
  if (fold && IsLowerAscii(literal)) unit = static_cast<char16_t>(unit | 0x20);
  return unit == literal;
}

bool LiteralAt(const char16_t* text, const LeadingLiteral& literal) {
  for (std::size_t k = 0; k < literal.units.size(); ++k) {
    if (!UnitMatches(text[k], literal.units[k], literal.foldCase)) return false;
  }
  return true;
}

}  // namespace

std::size_t FindLiteralScalar(const char16_t* text, std::size_t length,
                              const LeadingLiteral& literal, std::size_t from) {
  const std::size_t m = literal.units.size();
  for (std::size_t p = from; p + m <= length; ++p) {
    if (LiteralAt(text + p, literal)) return p;
  }
  return std::u16string::npos;
}

#if defined(__x86_64__)
namespace {

// The literal's first and last units, and the bits that fold their case,
// each spread over a vector.
struct LiteralEnds {
  __m256i first;
  __m256i last;
  __m256i firstFold;
  __m256i lastFold;
};

// The places among the sixteen from `at` on whose first and last units fit
// the literal (m units long), two mask bits per unit.
__attribute__((target("avx2"))) inline __m256i LiteralCandidates(
    const char16_t* at, std::size_t m, const LiteralEnds& ends) {
  const __m256i head = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  const __m256i tail =
      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + m - 1));
  return _mm256_and_si256(
      _mm256_cmpeq_epi16(_mm256_or_si256(head, ends.firstFold), ends.first),
      _mm256_cmpeq_epi16(_mm256_or_si256(tail, ends.lastFold), ends.last));
}

}  // namespace

// Compares the literal's first and last units at thirty-two places at once
// and checks the candidates in full.
__attribute__((target("avx2"))) std::size_t FindLiteralAvx2(
    const char16_t* text, std::size_t length, const LeadingLiteral& literal,
    std::size_t from) {
  const std::size_t m = literal.units.size();
  const char16_t first = literal.units.front();
  const char16_t last = literal.units.back();
  const LiteralEnds ends = {
      _mm256_set1_epi16(static_cast<short>(first)),
      _mm256_set1_epi16(static_cast<short>(last)),
      _mm256_set1_epi16(literal.foldCase && IsLowerAscii(first) ? 0x20 : 0),
      _mm256_set1_epi16(literal.foldCase && IsLowerAscii(last) ? 0x20 : 0)};
  std::size_t p = from;
  // Thirty-two places per round and one test for them all: in markup the
  // literal's first and last units rarely stand at the right distance.
  for (; p + m - 1 + 32 <= length; p += 32) {
    const __m256i low = LiteralCandidates(text + p, m, ends);
    const __m256i high = LiteralCandidates(text + p + 16, m, ends);
    const __m256i any = _mm256_or_si256(low, high);
    if (_mm256_testz_si256(any, any) != 0) continue;
    std::uint64_t mask = static_cast<std::uint32_t>(_mm256_movemask_epi8(low)) |
                         static_cast<std::uint64_t>(static_cast<std::uint32_t>(
                             _mm256_movemask_epi8(high)))
                             << 32;
    while (mask != 0) {
      const std::size_t q =
          p + static_cast<std::size_t>(std::countr_zero(mask)) / 2;
      if (LiteralAt(text + q, literal)) return q;
      mask &= mask - 1;
      mask &= mask - 1;
    }
  }
  return FindLiteralScalar(text, length, literal, p);
}

#endif

LeadingLiteral FindLeadingLiteral(std::u16string_view pattern, bool ignoreCase,
                                  bool sAndKPinned) {
  LeadingLiteral literal;
  literal.foldCase = ignoreCase;
  if (pattern.find(u'|') != std::u16string_view::npos ||
      pattern.find(u"\\G") != std::u16string_view::npos) {
    return literal;
  }
  constexpr std::u16string_view kSpecial = u"\\^$.|?*+()[]{}";
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    char16_t c = pattern[i];
    if (c < 0x20 || c > 0x7E || kSpecial.find(c) != std::u16string_view::npos) {
      break;
    }
    // A quantified character may be absent or repeated.
    if (i + 1 < pattern.size() &&
        std::u16string_view(u"?*+{").find(pattern[i + 1]) !=
            std::u16string_view::npos) {
      break;
    }
    if (ignoreCase) {
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 0x20);
      if ((c == u's' || c == u'k') && !sAndKPinned) break;
    }
    literal.units.push_back(c);
  }
  return literal;
}

}  // namespace tvcheck::internal
