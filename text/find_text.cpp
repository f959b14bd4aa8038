// Case-insensitive search: finding GBK text at character starts, with
// glibc's memmem for exact search and SSE2 and AVX2 paths for ASCII case
// folded search; FindText, FindTextReverse and ReplaceText on it.
#include "text/find_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "text/cpu_features.h"
#include "text/gbk_walk.h"
#include "text/text_internal.h"

namespace tvcheck {
namespace internal {

int searchVectorWidthCap = 32;

namespace {

bool HasLetter(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  });
}

bool EqualFolded(const Byte* a, const Byte* folded, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (kFold[a[i]] != folded[i]) return false;
  }
  return true;
}

// Whether `pos` starts a character of the walk that passes through `known`
// (a character start at or before `pos`). Only the run of lead-range bytes
// right before `pos` decides: the byte before that run, being below 0x80,
// always ends a character, so the run starts a character and its bytes pair
// up. The run is scanned back no further than `known`, and `known` moves on
// to a character start at or after `pos`, so candidates visited in
// increasing order cost linear time in total.
bool AtCharStart(const Byte* d, std::size_t& known, std::size_t pos) {
  std::size_t q = pos;
  while (q > known && IsLead(d[q - 1])) --q;
  const bool start = (pos - q) % 2 == 0;
  known = start ? pos : pos + 1;
  return start;
}

// The plain walk: compares at every character start from `from` on. Used
// for short texts, where the faster searches do not pay.
std::size_t WalkFind(const Byte* d, std::size_t n, const Byte* sought,
                     std::size_t s, std::size_t from, bool fold) {
  for (std::size_t p = from; p + s <= n; p += CharLength(d[p])) {
    if (fold ? EqualFolded(d + p, sought, s)
             : std::memcmp(d + p, sought, s) == 0) {
      return p;
    }
  }
  return kNotFound;
}

// Exact search: glibc's memmem finds the candidates.
std::size_t ExactFind(const Byte* d, std::size_t n, const Byte* sought,
                      std::size_t s, std::size_t from) {
  std::size_t known = from;
  std::size_t cur = from;
  while (cur + s <= n) {
    const void* hit = memmem(d + cur, n - cur, sought, s);
    if (hit == nullptr) return kNotFound;
    const std::size_t p =
        static_cast<std::size_t>(static_cast<const Byte*>(hit) - d);
    if (AtCharStart(d, known, p)) return p;
    cur = p + 1;
  }
  return kNotFound;
}

// One folded letter: both of its cases are candidates. Each case keeps
// its own next hit so that no stretch is scanned twice.
std::size_t FoldedFindByte(const Byte* d, std::size_t n, Byte lower,
                           std::size_t from) {
  const Byte upper = static_cast<Byte>(lower - 0x20);
  auto next = [&](Byte b, std::size_t at) -> std::size_t {
    if (at >= n) return kNotFound;
    const void* hit = std::memchr(d + at, b, n - at);
    return hit == nullptr
               ? kNotFound
               : static_cast<std::size_t>(static_cast<const Byte*>(hit) - d);
  };
  std::size_t known = from;
  std::size_t nextLower = next(lower, from);
  std::size_t nextUpper = next(upper, from);
  while (nextLower != kNotFound || nextUpper != kNotFound) {
    const std::size_t p = std::min(nextLower, nextUpper);
    if (AtCharStart(d, known, p)) return p;
    if (p == nextLower) nextLower = next(lower, p + 1);
    if (p == nextUpper) nextUpper = next(upper, p + 1);
  }
  return kNotFound;
}

inline bool IsLowerLetter(Byte b) { return b >= 'a' && b <= 'z'; }

// The folded search below looks for the first, the middle and the last byte
// of the sought text (already folded) at their distances, many positions at a
// time, and compares the rest only where all three agree. (With only the
// first and the last, page markers that share a long prefix with the sought
// text and end in the same byte at the same distance make many candidates.) A
// byte folds to a lower-case letter exactly when the byte with 0x20 set is
// that letter; any other folded byte is matched only by itself.
std::size_t FoldedFindScalar(const Byte* d, std::size_t n, const Byte* sought,
                             std::size_t s, std::size_t from,
                             std::size_t& known) {
  const std::size_t m1 = s - 1;
  const std::size_t mid = m1 / 2;
  for (std::size_t q = from; q + s <= n; ++q) {
    if (kFold[d[q]] == sought[0] && kFold[d[q + m1]] == sought[m1] &&
        kFold[d[q + mid]] == sought[mid] &&
        EqualFolded(d + q + 1, sought + 1, m1 - 1) &&
        AtCharStart(d, known, q)) {
      return q;
    }
  }
  return kNotFound;
}

// Checks the candidates of one block, lowest position first.
inline std::size_t CheckCandidates(const Byte* d, const Byte* sought,
                                   std::size_t s, std::size_t blockStart,
                                   std::uint32_t mask, std::size_t& known) {
  while (mask != 0) {
    const std::size_t q =
        blockStart + static_cast<std::size_t>(__builtin_ctz(mask));
    if (EqualFolded(d + q + 1, sought + 1, s - 2) && AtCharStart(d, known, q)) {
      return q;
    }
    mask &= mask - 1;
  }
  return kNotFound;
}

#if defined(__x86_64__)

std::size_t FoldedFindSse2(const Byte* d, std::size_t n, const Byte* sought,
                           std::size_t s, std::size_t from,
                           std::size_t& known) {
  const std::size_t m1 = s - 1;
  const std::size_t mid = m1 / 2;
  auto orMask = [](Byte b) {
    return _mm_set1_epi8(IsLowerLetter(b) ? 0x20 : 0);
  };
  auto splat = [](Byte b) { return _mm_set1_epi8(static_cast<char>(b)); };
  const __m128i firstOr = orMask(sought[0]);
  const __m128i midOr = orMask(sought[mid]);
  const __m128i lastOr = orMask(sought[m1]);
  const __m128i first = splat(sought[0]);
  const __m128i middle = splat(sought[mid]);
  const __m128i last = splat(sought[m1]);
  auto at = [d](std::size_t i) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
  };
  std::size_t p = from;
  for (; p + m1 + 16 <= n; p += 16) {
    const __m128i all = _mm_and_si128(
        _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(at(p), firstOr), first),
                      _mm_cmpeq_epi8(_mm_or_si128(at(p + m1), lastOr), last)),
        _mm_cmpeq_epi8(_mm_or_si128(at(p + mid), midOr), middle));
    const auto mask = static_cast<std::uint32_t>(_mm_movemask_epi8(all));
    if (mask != 0) {
      const std::size_t q = CheckCandidates(d, sought, s, p, mask, known);
      if (q != kNotFound) return q;
    }
  }
  return FoldedFindScalar(d, n, sought, s, p, known);
}

__attribute__((target("avx2"))) std::size_t FoldedFindAvx2(
    const Byte* d, std::size_t n, const Byte* sought, std::size_t s,
    std::size_t from, std::size_t& known) {
  const std::size_t m1 = s - 1;
  const std::size_t mid = m1 / 2;
  const __m256i firstOr = _mm256_set1_epi8(IsLowerLetter(sought[0]) ? 0x20 : 0);
  const __m256i midOr = _mm256_set1_epi8(IsLowerLetter(sought[mid]) ? 0x20 : 0);
  const __m256i lastOr = _mm256_set1_epi8(IsLowerLetter(sought[m1]) ? 0x20 : 0);
  const __m256i first = _mm256_set1_epi8(static_cast<char>(sought[0]));
  const __m256i middle = _mm256_set1_epi8(static_cast<char>(sought[mid]));
  const __m256i last = _mm256_set1_epi8(static_cast<char>(sought[m1]));
  std::size_t p = from;
  for (; p + m1 + 32 <= n; p += 32) {
    const __m256i a =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + p));
    const __m256i b =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + p + m1));
    const __m256i c =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + p + mid));
    const __m256i all = _mm256_and_si256(
        _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(a, firstOr), first),
                         _mm256_cmpeq_epi8(_mm256_or_si256(b, lastOr), last)),
        _mm256_cmpeq_epi8(_mm256_or_si256(c, midOr), middle));
    const auto mask = static_cast<std::uint32_t>(_mm256_movemask_epi8(all));
    if (mask != 0) {
      const std::size_t q = CheckCandidates(d, sought, s, p, mask, known);
      if (q != kNotFound) return q;
    }
  }
  return FoldedFindSse2(d, n, sought, s, p, known);
}

#endif

// The sought text is folded and at least 2 bytes long.
std::size_t FoldedFind(const Byte* d, std::size_t n, const Byte* sought,
                       std::size_t s, std::size_t from) {
  std::size_t known = from;
#if defined(__x86_64__)
  if (internal::HasAvx2() && internal::searchVectorWidthCap >= 32) {
    return FoldedFindAvx2(d, n, sought, s, from, known);
  }
  if (internal::searchVectorWidthCap >= 16) {
    return FoldedFindSse2(d, n, sought, s, from, known);
  }
#endif
  return FoldedFindScalar(d, n, sought, s, from, known);
}

}  // namespace

std::size_t FindFrom(std::string_view text, std::size_t n,
                     std::string_view sought, std::size_t from, bool fold) {
  const std::size_t s = sought.size();
  if (s == 0 || from >= n || n - from < s) return kNotFound;
  const Byte* d = Data(text);
  if (!fold || !HasLetter(sought)) {
    // Without letters in the sought text folding changes no comparison.
    if (n - from < 64) return WalkFind(d, n, Data(sought), s, from, false);
    return ExactFind(d, n, Data(sought), s, from);
  }
  std::string folded(sought);
  for (char& c : folded) c = static_cast<char>(kFold[static_cast<Byte>(c)]);
  if (n - from < 64) return WalkFind(d, n, Data(folded), s, from, true);
  if (s == 1) return FoldedFindByte(d, n, Data(folded)[0], from);
  return FoldedFind(d, n, Data(folded), s, from);
}

}  // namespace internal

namespace {

using internal::AtCharStart;
using internal::Byte;
using internal::CharLength;
using internal::Data;
using internal::FindFrom;
using internal::IsLead;
using internal::kNotFound;

}  // namespace

int FindText(std::string_view text, std::string_view sought,
             std::optional<int> start, bool ignoreCase) {
  std::size_t from = 0;
  if (start.has_value() && *start > 1) {
    from = static_cast<std::size_t>(*start - 1);
  }
  const bool windowHasByte = from < text.size();
  if (sought.empty()) return windowHasByte ? 1 : -1;
  if (!windowHasByte) return -1;
  const std::size_t p = FindFrom(text, text.size(), sought, from, ignoreCase);
  return p == kNotFound ? -1 : static_cast<int>(p + 1);
}

int FindTextReverse(std::string_view text, std::string_view sought,
                    std::optional<int> start, bool ignoreCase) {
  std::size_t n = text.size();
  if (start.has_value()) {
    if (*start <= 1) return -1;
    n = std::min(n, static_cast<std::size_t>(*start - 1));
  }
  if (sought.empty()) return n > 0 ? 1 : -1;
  const Byte* d = Data(text);
  std::size_t lastFound = kNotFound;
  std::size_t from = 0;
  while (from < n) {
    const std::size_t p = FindFrom(text, n, sought, from, ignoreCase);
    if (p == kNotFound) break;
    lastFound = p;
    from = p + CharLength(d[p]);
  }
  return lastFound == kNotFound ? -1 : static_cast<int>(lastFound + 1);
}

Text ReplaceText(std::string_view text, std::string_view sought,
                 std::string_view replacement, std::optional<int> start,
                 std::optional<int> count, bool caseSensitive) {
  std::size_t from = 0;
  if (start.has_value() && *start > 1) {
    from = static_cast<std::size_t>(*start - 1);
  }
  const bool unlimited = !count.has_value() || *count < 0;
  if (text.empty() || sought.empty() || from >= text.size() ||
      (!unlimited && *count == 0)) {
    return Text(text);
  }
  const Byte* d = Data(text);
  const std::size_t n = text.size();
  Text out(text.substr(0, from));
  std::size_t cur = from;
  int replaced = 0;
  for (;;) {
    const std::size_t p = FindFrom(text, n, sought, cur, !caseSensitive);
    if (p == kNotFound) break;
    out.append(text.substr(cur, p - cur));
    out.append(replacement);
    cur = p + sought.size();
    ++replaced;
    if (!unlimited && replaced == *count) {
      out.append(text.substr(cur));
      return out;
    }
  }
  // A one-byte sought text is compared even at a dangling lead byte; when the
  // walk reaches one there and it does not match, it is dropped.
  std::size_t end = n;
  if (sought.size() == 1 && cur < n && IsLead(d[n - 1])) {
    std::size_t known = cur;
    if (AtCharStart(d, known, n - 1)) end = n - 1;
  }
  out.append(text.substr(cur, end - cur));
  return out;
}

}  // namespace tvcheck
